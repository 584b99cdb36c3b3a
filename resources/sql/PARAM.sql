-- Factory settings database: the sysparam rows the program updates in place.
-- Rows system7..system13 are added by the first load, the CntNet rows by the first save.
CREATE TABLE sysparam(name TEXT, value TEXT);
INSERT INTO sysparam VALUES('trigInDelay', '0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('exposeTime', '0 0 0 0');
INSERT INTO sysparam VALUES('adjustPlus', '0 0 0 0');
INSERT INTO sysparam VALUES('numFailDetect', '0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('numAllDetect', '0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('isPswUsed', '0');
INSERT INTO sysparam VALUES('password', '');
INSERT INTO sysparam VALUES('system1', '0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('system2', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('system3', '0 0 0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('system4', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('sharp', '0 0 0 0');
INSERT INTO sysparam VALUES('contrast', '0 0 0 0');
INSERT INTO sysparam VALUES('system5', '0 0 0 0 0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('system6', '0 0 0 0 0 0 0 0 0 0 0 0');
