-- The empty operation record that replaces RECORD.db each day.
CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT);
