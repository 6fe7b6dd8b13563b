--------------------------------------------------------
--  File created - Tuesday-December-15-2026
--  An export in the style of SQL Developer's Database Export, whose
--  DDL DBMS_METADATA writes; the types come from a file of their own.
--------------------------------------------------------
WHENEVER SQLERROR EXIT SQL.SQLCODE
WHENEVER OSERROR EXIT FAILURE
SET DEFINE OFF
SET SERVEROUTPUT ON
EXEC DBMS_OUTPUT.ENABLE
EXECUTE DBMS_METADATA.SET_TRANSFORM_PARAM(DBMS_METADATA.SESSION_TRANSFORM, -
  'SEGMENT_ATTRIBUTES', FALSE)
@@sqldev_export_types.sql
PROMPT DDL for Table COUNTRIES
--------------------------------------------------------
--  DDL for Table COUNTRIES
--------------------------------------------------------

  CREATE TABLE "HR"."COUNTRIES" 
   (	"COUNTRY_ID" CHAR(2 BYTE) CONSTRAINT "COUNTRY_ID_NN" NOT NULL ENABLE, 
	"COUNTRY_NAME" VARCHAR2(40 BYTE), 
	"REGION_ID" NUMBER, 
	 CONSTRAINT "COUNTRY_C_ID_PK" PRIMARY KEY ("COUNTRY_ID") ENABLE
   ) ORGANIZATION INDEX NOCOMPRESS PCTTHRESHOLD 50 ;

   COMMENT ON COLUMN "HR"."COUNTRIES"."COUNTRY_ID" IS 'Primary key of countries table.';
   COMMENT ON TABLE "HR"."COUNTRIES"  IS 'country table. Contains 25 rows.';
--------------------------------------------------------
--  DDL for Table EMPLOYEES
--------------------------------------------------------

  CREATE TABLE "HR"."EMPLOYEES" 
   (	"EMPLOYEE_ID" NUMBER(6,0), 
	"FIRST_NAME" VARCHAR2(20 BYTE), 
	"LAST_NAME" VARCHAR2(25 BYTE) CONSTRAINT "EMP_LAST_NAME_NN" NOT NULL ENABLE, 
	"EMAIL" VARCHAR2(25 BYTE) CONSTRAINT "EMP_EMAIL_NN" NOT NULL ENABLE, 
	"COUNTRY_ID" CHAR(2 BYTE), 
	"SALARY" NUMBER(8,2), 
	 CONSTRAINT "EMP_SALARY_MIN" CHECK (salary > 0) ENABLE, 
	 CONSTRAINT "EMP_EMP_ID_PK" PRIMARY KEY ("EMPLOYEE_ID") ENABLE
   ) ;

   COMMENT ON COLUMN "HR"."EMPLOYEES"."SALARY" IS 'Monthly salary of the employee.';
--------------------------------------------------------
--  DDL for View EMP_DETAILS_VIEW
--------------------------------------------------------

  CREATE OR REPLACE FORCE EDITIONABLE VIEW "HR"."EMP_DETAILS_VIEW" ("EMPLOYEE_ID", "LAST_NAME", "COUNTRY_NAME") AS 
  SELECT
  e.employee_id,
  e.last_name,
  c.country_name
FROM
  employees e,
  countries c
WHERE e.country_id = c.country_id;

   COMMENT ON TABLE "HR"."EMP_DETAILS_VIEW"  IS 'Employees with the names of their countries.';
--------------------------------------------------------
--  DDL for Materialized View EMP_COUNTS
--------------------------------------------------------

  CREATE MATERIALIZED VIEW "HR"."EMP_COUNTS" ("COUNTRY_ID", "N")
  BUILD IMMEDIATE
  REFRESH COMPLETE ON DEMAND
  AS SELECT country_id, COUNT(*) n FROM employees GROUP BY country_id;

   COMMENT ON MATERIALIZED VIEW "HR"."EMP_COUNTS"  IS 'snapshot table for snapshot HR.EMP_COUNTS';
--------------------------------------------------------
--  DDL for Index EMP_NAME_UPPER_IX
--------------------------------------------------------

  CREATE INDEX "HR"."EMP_NAME_UPPER_IX" ON "HR"."EMPLOYEES" (UPPER("LAST_NAME"), "FIRST_NAME") ;
--------------------------------------------------------
--  DDL for Index EMP_COUNTRY_IX
--------------------------------------------------------

  CREATE INDEX "HR"."EMP_COUNTRY_IX" ON "HR"."EMPLOYEES" ("COUNTRY_ID") ;
--------------------------------------------------------
--  Ref Constraints for Table EMPLOYEES
--------------------------------------------------------

  ALTER TABLE "HR"."EMPLOYEES" ADD CONSTRAINT "EMP_COUNTRY_FK" FOREIGN KEY ("COUNTRY_ID")
	  REFERENCES "HR"."COUNTRIES" ("COUNTRY_ID") ENABLE;
