/* Target of the body dependency order: the stock table with an older
   quantity column that a procedure, a view on it and a trigger read. The
   master replaces that column: the update can only drop it after the bodies
   that use it have let go of it. */
SET SQL DIALECT 3;

CREATE GENERATOR GEN_STOCK;

CREATE TABLE STOCK (
  ID       INTEGER NOT NULL,
  NAME     VARCHAR(40),
  OLD_QTY  INTEGER,
  CONSTRAINT PK_STOCK PRIMARY KEY (ID)
);

SET TERM ^ ;

CREATE PROCEDURE STOCK_OF (A_NAME VARCHAR(40))
RETURNS (QTY INTEGER)
AS
BEGIN
  SELECT SUM(OLD_QTY) FROM STOCK WHERE NAME = :A_NAME INTO :QTY;
END^

CREATE TRIGGER STOCK_BI FOR STOCK ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.OLD_QTY IS NULL) THEN NEW.OLD_QTY = 0;
END^

SET TERM ; ^

CREATE VIEW V_OLD_STOCK (NAME, QTY) AS
SELECT S.NAME, S.OLD_QTY FROM STOCK S WHERE S.OLD_QTY > 0;
