-- The older version of ledger-v2.sql, with rows: the update script brings it
-- to the master without an error, and the rows stay.
CREATE TABLE accounts (
  code varchar(8) NOT NULL,
  owner varchar(40),
  PRIMARY KEY (code)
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

CREATE TABLE notes (id int NOT NULL, body varchar(50), PRIMARY KEY (id))
  PARTITION BY HASH (id) PARTITIONS 4;

CREATE TABLE regions (id int NOT NULL, zone int NOT NULL)
  PARTITION BY LIST (zone) (PARTITION pa VALUES IN (1, 2), PARTITION pb VALUES IN (3));

CREATE TABLE batches (
  id int NOT NULL AUTO_INCREMENT,
  label varchar(10),
  PRIMARY KEY (id)
) ENGINE=InnoDB;

CREATE VIEW balances AS
  SELECT a.code, a.owner, l.cap FROM accounts a JOIN limits l ON l.account = a.code;

INSERT INTO accounts (code, owner) VALUES ('A1', 'Ann'), ('B2', 'Bob');
INSERT INTO limits (account, owner, cap) VALUES ('A1', 'Ann L', 100), ('B2', 'Bob L', 200);
INSERT INTO entries (id, account, booked, amount) VALUES
  (1, 'A1', '2022-05-01', 10.50), (2, 'B2', '2023-07-02', -3.00), (3, 'A1', '2025-01-03', 7.25);
INSERT INTO notes (id, body) VALUES (1, 'one'), (2, 'two'), (3, 'three');
INSERT INTO regions (id, zone) VALUES (1, 1), (2, 3);
INSERT INTO batches (label) VALUES ('x'), ('y');
