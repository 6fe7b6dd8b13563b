% The shop database as the next release wants it.
CREATE TABLE "DBA"."customer" (
	"id"          integer NOT NULL DEFAULT autoincrement,
	"name"        varchar(60) NOT NULL,
	"email"       varchar(80) NULL,
	PRIMARY KEY ("id")
)
go
CREATE TABLE "DBA"."orders" (
	"id"          integer NOT NULL,
	"cust_id"     integer NOT NULL,
	"placed"      date NOT NULL,
	"total"       numeric(12,2) NOT NULL DEFAULT 0,
	PRIMARY KEY ("id")
)
go
CREATE TABLE "DBA"."product" (
	"id"          integer NOT NULL,
	"title"       varchar(60) NOT NULL,
	PRIMARY KEY ("id")
)
go
CREATE UNIQUE INDEX "ix_product_title" ON "DBA"."product" ( "title" ASC )
go
ALTER TABLE "DBA"."orders" ADD FOREIGN KEY "fk_orders_customer" ("cust_id") REFERENCES "DBA"."customer" ("id") ON DELETE CASCADE
go
CREATE PROCEDURE "DBA"."count_orders" (IN "in_cust" integer)
RESULT ("n" integer)
BEGIN
    SELECT count(*) FROM DBA.orders WHERE cust_id = in_cust AND total > 0;
END
go
COMMENT ON TABLE "DBA"."product" IS 'what the shop sells'
go
create procedure DBA.orders_of @cust integer, @since date = NULL
as
select id, placed from DBA.orders where cust_id = @cust and placed >= isnull(@since, placed)
go
CREATE VIEW "DBA"."big_orders" AS SELECT id, total FROM DBA.orders WHERE total > 1000
go
