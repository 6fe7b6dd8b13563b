% The shop database as it stands on the server.
CREATE TABLE "DBA"."customer" (
	"id"          integer NOT NULL DEFAULT autoincrement,
	"name"        varchar(40) NOT NULL,
	"phone"       varchar(20) NULL,
	PRIMARY KEY ("id")
)
go
CREATE TABLE "DBA"."orders" (
	"id"          integer NOT NULL,
	"cust_id"     integer NOT NULL,
	"placed"      date NOT NULL,
	PRIMARY KEY ("id")
)
go
CREATE TABLE "DBA"."old_log" (
	"line"        long varchar NULL
)
go
CREATE INDEX "ix_orders_placed" ON "DBA"."orders" ( "placed" ASC )
go
CREATE PROCEDURE "DBA"."count_orders" (IN "in_cust" integer)
RESULT ("n" integer)
BEGIN
    SELECT count(*) FROM DBA.orders WHERE cust_id = in_cust;
END
go
create procedure DBA.orders_of @cust integer, @since date = NULL
as
select id from DBA.orders where cust_id = @cust
go
