-- A reload script in the form dbunload of SQL Anywhere 16 writes one
-- (SQL Anywhere documentation: "Unload utility (dbunload)", the reload.sql
-- it writes, and the GRANT, CREATE TABLE, CREATE EVENT and CREATE
-- PUBLICATION statements), with the forms of newer servers and of
-- hand-edited scripts: several authorities and a bare password in one
-- GRANT, IF EXISTS and IF NOT EXISTS, OR REPLACE, a comma before a table's
-- closing parenthesis, IN SYSTEM, a clustered primary key, ";" lines.
-------------------------------------------------
--   Create users
-------------------------------------------------
GRANT CONNECT,DBA,RESOURCE TO "DBA" IDENTIFIED BY sql
go
GRANT CONNECT TO "sales"
go
GRANT GROUP TO "sales"
go
GRANT CONNECT TO "clerk" IDENTIFIED BY ENCRYPTED '\x01\x8a\x11\x1f'
go
GRANT CONNECT TO "u1","u2" IDENTIFIED BY 'p1','p2'
go
GRANT MEMBERSHIP IN GROUP "sales" TO "clerk","u1"
go
GRANT REMOTE DBA TO "u2"
go
-------------------------------------------------
--   Create tables
-------------------------------------------------
DROP TABLE IF EXISTS "DBA"."AllDT";
CREATE TABLE IF NOT EXISTS "DBA"."AllDT" (
    "pk"                             integer NOT NULL DEFAULT autoincrement,
    "c_char"                         char(10) NULL,
    "c_varchar"                      varchar(100) NULL,
    "c_numeric"                      numeric(12,2) NOT NULL DEFAULT 0,
    "c_date"                         date NULL,
    "c_ts"                           timestamp NULL DEFAULT current timestamp,
) IN SYSTEM
go
ALTER TABLE "DBA"."AllDT"
    ADD CONSTRAINT "AllDT_pk" PRIMARY KEY CLUSTERED ("pk" ASC)
go
;
CREATE TABLE "DBA"."customer" (
    "id"                             integer NOT NULL,
    "name"                           varchar(60) NOT NULL,
    PRIMARY KEY ("id" ASC),
) IN "system"
go
CREATE TABLE "sales"."region" (
    "code"                           char(3) NOT NULL,
    "name"                           varchar(40) NULL,
    PRIMARY KEY CLUSTERED ("code"),
)
go
-------------------------------------------------
--   Create views and procedures
-------------------------------------------------
CREATE OR REPLACE VIEW "DBA"."customer_names"
  AS SELECT "id", "name" FROM "DBA"."customer"
go
CREATE OR REPLACE PROCEDURE "DBA"."add_customer" (IN "p_id" integer, IN "p_name" varchar(60))
BEGIN
  INSERT INTO "DBA"."customer" ("id", "name") VALUES (p_id, p_name);
END
go
CREATE OR REPLACE FUNCTION "DBA"."customer_count" ()
RETURNS integer
BEGIN
  DECLARE n integer;
  SELECT COUNT(*) INTO n FROM "DBA"."customer";
  RETURN n;
END
go
-------------------------------------------------
--   Set permissions
-------------------------------------------------
GRANT SELECT,INSERT,DELETE,UPDATE ON "DBA"."customer" TO "sales"
go
GRANT UPDATE("name") ON "DBA"."customer" TO "clerk"
go
GRANT SELECT ON "DBA"."customer_names" TO "clerk"
go
GRANT EXECUTE ON "DBA"."add_customer" TO "sales"
go
-------------------------------------------------
--   Create publications and events
-------------------------------------------------
CREATE PUBLICATION "pub_customer" (
    TABLE "DBA"."customer" ("id", "name")
)
go
CREATE EVENT "nightly"
SCHEDULE "night" START TIME '01:00' EVERY 24 HOURS,
SCHEDULE "noon" START TIME '12:00' ON ( 1, 15 )
HANDLER
BEGIN
  MESSAGE 'run';
END
go
-------------------------------------------------
--   Reload data
-------------------------------------------------
LOAD TABLE "DBA"."customer" ("id", "name")
    FROM '/unload/customer.dat'
    FORMAT 'TEXT' QUOTES ON ORDER OFF ESCAPES ON CHECK CONSTRAINTS OFF
    COMPUTES OFF STRIP OFF DELIMITED BY ','
    ENCODING 'UTF-8'
go
COMMIT WORK
go
