-- Sybase Adaptive Server Anywhere reload script, in the form dbunload writes
-- one: options, dbspaces, users and groups, domains, tables with their keys
-- and indexes, procedures, triggers, views, events, publications, comments
-- and the data load.
%
% Database options
%
SET OPTION date_order = 'YMD'
go
SET OPTION PUBLIC.Login_mode = 'Standard'
go
SET OPTION "DBA".Wait_for_commit = 'On'
go
CREATE DBSPACE "history" AS 'history.db'
go
%
% Users, groups and their authorities
%
GRANT CONNECT TO "DBA" IDENTIFIED BY ENCRYPTED '\x01\x8a\x11\x1f'
go
GRANT RESOURCE, DBA, SCHEDULE TO "DBA"
go
GRANT CONNECT TO "sales"
go
GRANT GROUP TO "sales"
go
GRANT CONNECT TO "clerk" IDENTIFIED BY 'clerk1'
go
GRANT MEMBERSHIP IN GROUP "sales" TO "clerk"
go
GRANT REMOTE DBA TO "replicator"
go
GRANT PUBLISH TO "DBA"
go
CREATE REMOTE TYPE "FILE" ADDRESS 'hq'
go
GRANT CONSOLIDATE TO "hq" TYPE "FILE" ADDRESS 'hq_out'
go
%
% Domains
%
CREATE DOMAIN "address_line" varchar(60) NULL
go
CREATE DATATYPE "amount" numeric(12,2) NOT NULL DEFAULT 0
go
%
% Tables
%
CREATE TABLE "DBA"."customer" (
	"id"                             integer NOT NULL DEFAULT autoincrement,
	"fname"                          char(15) NOT NULL,
	"lname"                          char(20) NOT NULL,
	"address"                        "address_line" NULL,
	"city"                           varchar(40) NULL,
	"state"                          char(2) NULL DEFAULT 'NY',
	"phone"                          varchar(20) NULL,
	"created_at"                     timestamp NOT NULL DEFAULT current timestamp,
	"created_by"                     varchar(128) NOT NULL DEFAULT current user,
	"credit"                         "amount" NULL,
	PRIMARY KEY ("id")
) IN "system"
go
CREATE TABLE "DBA"."product" (
	"id"                             integer NOT NULL,
	"name"                           char(15) NOT NULL,
	"description"                    char(30) NOT NULL,
	"size"                           char(18) NOT NULL,
	"quantity"                       integer NOT NULL CHECK (quantity >= 0),
	"unit_price"                     numeric(15,2) NOT NULL,
	"picture"                        long binary NULL,
	PRIMARY KEY ("id"),
	CHECK (unit_price > 0)
) IN "system"
go
CREATE TABLE "DBA"."sales_order" (
	"id"                             integer NOT NULL DEFAULT autoincrement,
	"cust_id"                        integer NOT NULL,
	"order_date"                     date NOT NULL,
	"region"                         char(7) NULL,
	"notes"                          long varchar NULL,
	PRIMARY KEY ("id")
) IN "system"
go
CREATE TABLE "DBA"."sales_order_items" (
	"id"                             integer NOT NULL,
	"line_id"                        smallint NOT NULL,
	"prod_id"                        integer NOT NULL,
	"quantity"                       integer NOT NULL,
	"ship_date"                      date NOT NULL,
	PRIMARY KEY ("id","line_id")
) IN "system"
go
CREATE TABLE "sales"."quota" (
	"region"                         char(7) NOT NULL,
	"year"                           smallint NOT NULL,
	"amount"                         numeric(12,2) NULL,
	UNIQUE ("region","year")
)
go
CREATE GLOBAL TEMPORARY TABLE "DBA"."work_list" (
	"id"                             integer NOT NULL,
	"note"                           varchar(80) NULL
) ON COMMIT PRESERVE ROWS
go
CREATE INDEX "ix_customer_name" ON "DBA"."customer" ( "lname" ASC, "fname" ASC ) IN "system"
go
CREATE UNIQUE INDEX "ix_product_name" ON "DBA"."product" ( "name" ASC, "size" DESC ) IN "system"
go
ALTER TABLE "DBA"."sales_order" ADD NOT NULL FOREIGN KEY "ky_so_customer" ("cust_id") REFERENCES "DBA"."customer" ("id") ON DELETE CASCADE
go
ALTER TABLE "DBA"."sales_order_items" ADD FOREIGN KEY "ky_so_id" ("id") REFERENCES "DBA"."sales_order" ("id") ON UPDATE RESTRICT ON DELETE CASCADE
go
ALTER TABLE "DBA"."sales_order_items" ADD FOREIGN KEY "ky_prod_id" ("prod_id") REFERENCES "DBA"."product" ("id")
go
%
% Procedures, functions, triggers and views
%
CREATE PROCEDURE "DBA"."show_customers" (IN "in_state" char(2) DEFAULT 'NY')
RESULT ("id" integer, "lname" char(20))
BEGIN
    SELECT id, lname FROM DBA.customer WHERE state = in_state;
END
go
CREATE FUNCTION "DBA"."order_total" (IN "order_id" integer)
RETURNS numeric(15,2)
BEGIN
    DECLARE total numeric(15,2);
    SELECT sum(i.quantity * p.unit_price) INTO total
      FROM DBA.sales_order_items i JOIN DBA.product p ON p.id = i.prod_id
     WHERE i.id = order_id;
    RETURN total;
END
go
create procedure "DBA"."sp_customer_orders" @cust_id integer, @since date = NULL, @n integer = 0 output
as
begin
    select @n = count(*) from DBA.sales_order where cust_id = @cust_id
    if @n = 0
        print 'no orders'
    select id, cust_id from sales_order where cust_id = @cust_id
end
go
create function DBA.tax_of (@amount numeric(15,2), @rate numeric(5,2) = 7.5)
returns numeric(15,2)
as
begin
    return @amount * @rate / 100
end
go
CREATE TRIGGER "check_quantity" BEFORE UPDATE OF "quantity" ORDER 1 ON "DBA"."product"
REFERENCING OLD AS old_row NEW AS new_row
FOR EACH ROW
BEGIN
    IF new_row.quantity < 0 THEN
        RAISERROR 17001 'quantity below zero';
    END IF;
END
go
CREATE TRIGGER "log_order" ON "DBA"."sales_order" FOR INSERT, DELETE AS
BEGIN
    PRINT 'order changed'
END
go
CREATE VIEW "DBA"."customer_orders" ("customer", "orders")
AS SELECT c.lname, count(*) FROM DBA.customer c JOIN DBA.sales_order o ON o.cust_id = c.id
GROUP BY c.lname
go
CREATE SEQUENCE "DBA"."ticket_seq" START WITH 100 INCREMENT BY 1
go
GRANT USAGE ON SEQUENCE "DBA"."ticket_seq" TO "sales"
go
CREATE SERVICE "customers" TYPE 'JSON' AUTHORIZATION OFF USER "DBA" AS SELECT * FROM DBA.customer
go
%
% Events
%
CREATE EVENT "nightly_cleanup"
SCHEDULE "night" START TIME '02:00' EVERY 24 HOURS ON (1, 15) START DATE '2024-01-01'
ENABLE
HANDLER
BEGIN
    DELETE FROM DBA.work_list;
END
go
%
% Publications, grants and comments
%
CREATE PUBLICATION "DBA"."pub_orders" (
    TABLE "DBA"."customer" ("id", "lname", "city"),
    TABLE "DBA"."sales_order"
)
go
GRANT SELECT, INSERT, UPDATE ("city") ON "DBA"."customer" TO "sales"
go
GRANT EXECUTE ON "DBA"."show_customers" TO "sales"
go
COMMENT ON TABLE "DBA"."customer" IS 'customers of the firm'
go
COMMENT ON COLUMN "DBA"."customer"."phone" IS 'with area code'
go
COMMENT ON PROCEDURE "DBA"."show_customers" IS 'customers of one state'
go
COMMENT ON INDEX "DBA"."customer"."ix_customer_name" IS 'search by name'
go
%
% Data
%
LOAD TABLE "DBA"."customer" ("id", "fname", "lname", "address", "city", "state", "phone", "created_at", "created_by", "credit")
    FROM '/unload/308.dat'
    FORMAT 'ASCII' QUOTES ON ORDER OFF ESCAPES ON CHECK CONSTRAINTS OFF COMPUTES OFF STRIP OFF DELIMITED BY ','
go
LOAD TABLE "DBA"."product" FROM '/unload/309.dat' FORMAT 'ASCII' QUOTES ON ESCAPES ON DELIMITED BY ','
go
COMMIT WORK
go
