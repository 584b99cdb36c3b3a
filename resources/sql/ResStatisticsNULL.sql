-- The empty hourly result statistics that every new production day starts from:
-- one row per camera 0..8 and stage 0..8 (8 = all), named C<camera>_D<stage>, each
-- with 24 OK counts (value1) and 24 NG counts (value2) of hours 0..23 as "0 0 ... 0 ".
CREATE TABLE resstatistics(name TEXT PRIMARY KEY, value1 TEXT, value2 TEXT);
WITH RECURSIVE
  idx(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM idx WHERE i < 8),
  zeros(z) AS (SELECT replace(hex(zeroblob(24)), '00', '0 '))
INSERT INTO resstatistics(name, value1, value2)
  SELECT 'C' || cam.i || '_D' || stage.i, z, z FROM idx AS cam, idx AS stage, zeros ORDER BY cam.i, stage.i;
