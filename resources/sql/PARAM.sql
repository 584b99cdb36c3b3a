-- Factory settings database: the sysparam rows the program updates in place.
-- Rows system7, system8 and system10..system13 are added by the first load, the CntNet
-- rows by the first save. Every value lies inside its load rule and inside the range of
-- the settings control that edits it (exposure 30, gamma and contrast 100, the largest
-- template count 10, spot size 3, search range 8000, filter size 3 and area 100, one
-- skipped detection), and the defect detection is on, so that a new panel starts
-- without range warnings and its settings screen closes unedited without a question.
CREATE TABLE sysparam(name TEXT, value TEXT);
INSERT INTO sysparam VALUES('trigInDelay', '0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('exposeTime', '30 30 30 30');
INSERT INTO sysparam VALUES('adjustPlus', '0 0 0 0');
INSERT INTO sysparam VALUES('numFailDetect', '0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('numAllDetect', '100 100 100 100 100 100 100 100');
INSERT INTO sysparam VALUES('isPswUsed', '0');
INSERT INTO sysparam VALUES('password', '');
INSERT INTO sysparam VALUES('system1', '0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('system2', '0 10 3 0 0 0 0 0 0 0 0 0 0 0 8000 0 0 0');
INSERT INTO sysparam VALUES('system3', '0 0 0 1 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES('system4', '0 0 0 0 0 0 0 0 0 0 0 0 0 3 100');
INSERT INTO sysparam VALUES('sharp', '0 0 0 0');
INSERT INTO sysparam VALUES('contrast', '100 100 100 100');
INSERT INTO sysparam VALUES('system5', '30 30 0 0 0 0 100 100 0 0 0 0 0');
INSERT INTO sysparam VALUES('system6', '30 30 0 0 0 0 100 100 0 0 0 0');
INSERT INTO sysparam VALUES('system9', '0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 2 0 0 0 0');
