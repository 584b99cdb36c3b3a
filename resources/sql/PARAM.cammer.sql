-- Region tables of the eight camera slots, one row per stage setting, NG counter
-- line and region ("detect%2", "detect%2NGCount", "ROI%2-%3"). They ship empty: the
-- first load of each camera adds its stage rows.
CREATE TABLE IF NOT EXISTS cammer0(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer1(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer2(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer3(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer4(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer5(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer6(name TEXT, value TEXT);
CREATE TABLE IF NOT EXISTS cammer7(name TEXT, value TEXT);
