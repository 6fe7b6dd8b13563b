-- A migration script that changes its tables after making them: the schema
-- it leaves is what is compared. accounts gets an AUTO_INCREMENT key in place
-- of its old one, the partitions are added, dropped, reorganized and
-- coalesced, batches takes a new AUTO_INCREMENT key in place of the old
-- one, and the view takes the owner from the other table it joins.
CREATE TABLE accounts (
  seq int NOT NULL AUTO_INCREMENT,
  code varchar(8) NOT NULL,
  owner varchar(40),
  PRIMARY KEY (seq),
  UNIQUE KEY uq_code (code)
) ENGINE=InnoDB;

CREATE TABLE limits (
  account varchar(8) NOT NULL,
  owner varchar(40),
  cap int,
  PRIMARY KEY (account)
) ENGINE=InnoDB;

CREATE TABLE entries (
  id int NOT NULL,
  account varchar(8),
  booked date NOT NULL,
  amount decimal(10,2),
  PRIMARY KEY (id, booked),
  CHECK (amount <> 0)
) ENGINE=InnoDB
PARTITION BY RANGE (YEAR(booked)) (
  PARTITION p2022 VALUES LESS THAN (2023),
  PARTITION p2023 VALUES LESS THAN (2024),
  PARTITION pmax VALUES LESS THAN MAXVALUE);
ALTER TABLE entries ADD CHECK (account <> '');
ALTER TABLE entries REORGANIZE PARTITION pmax INTO (
  PARTITION p2024 VALUES LESS THAN (2025),
  PARTITION pmax VALUES LESS THAN MAXVALUE);
ALTER TABLE entries DROP PARTITION p2022;
ALTER TABLE entries TRUNCATE PARTITION p2023;

CREATE TABLE notes (id int NOT NULL, body varchar(50), PRIMARY KEY (id))
  PARTITION BY HASH (id) PARTITIONS 4;
ALTER TABLE notes COALESCE PARTITION 2;
ALTER TABLE notes ADD PARTITION PARTITIONS 1;

CREATE TABLE regions (id int NOT NULL, zone int NOT NULL)
  PARTITION BY LIST (zone) (PARTITION pa VALUES IN (1, 2), PARTITION pb VALUES IN (3));
ALTER TABLE regions ADD PARTITION (PARTITION pc VALUES IN (4, 5));

CREATE TABLE batches (
  bid int NOT NULL AUTO_INCREMENT,
  id int NOT NULL,
  label varchar(10),
  PRIMARY KEY (bid)
) ENGINE=InnoDB;

CREATE VIEW balances AS
  SELECT a.code, l.owner, l.cap FROM accounts a JOIN limits l ON l.account = a.code;
