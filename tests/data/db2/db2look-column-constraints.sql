-- This CLP file was created using DB2LOOK Version "11.5"
-- Timestamp: Tue 15 Dec 2026 07:00:00 AM CET
-- Database Name: SHOP
-- Database Manager Version: DB2/LINUXX8664 Version 11.5.8.0
-- Database Codepage: 1208
-- Tables whose constraints were written with their columns, as a
-- hand-kept script beside db2look's output writes them.

CONNECT TO SHOP;

------------------------------------------------
-- DDL Statements for Table "SHOP    "."ITEMS"
------------------------------------------------
 
CREATE TABLE "SHOP    "."ITEMS"  (
		  "ID" INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY (  
		    START WITH +1  
		    INCREMENT BY +1  
		    NO CACHE ) PRIMARY KEY , 
		  "CODE" CHAR(8) NOT NULL UNIQUE , 
		  "PRICE" DECIMAL(10,2) NOT NULL WITH DEFAULT 0 CHECK (PRICE >= 0) )   
		 IN "USERSPACE1"  
		 ORGANIZE BY ROW; 

CREATE TABLE "SHOP    "."ORDER_LINES"  (
		  "ORDER_ID" INTEGER NOT NULL CONSTRAINT "LINES_PK" PRIMARY KEY , 
		  "ITEM_ID" INTEGER NOT NULL CONSTRAINT "LINES_ITEM_FK" REFERENCES "SHOP    "."ITEMS" ("ID") ON DELETE CASCADE , 
		  "QTY" INTEGER CONSTRAINT "LINES_QTY_CK" CHECK (QTY > 0) NOT ENFORCED )   
		 IN "USERSPACE1"  
		 ORGANIZE BY ROW; 

COMMIT WORK;

CONNECT RESET;

TERMINATE;
