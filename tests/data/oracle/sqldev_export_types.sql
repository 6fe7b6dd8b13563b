--------------------------------------------------------
--  DDL for Type PHONE_T
--------------------------------------------------------
WHENEVER SQLERROR EXIT SQL.SQLCODE

  CREATE OR REPLACE EDITIONABLE TYPE "HR"."PHONE_T" AS OBJECT
  (KIND VARCHAR2(10),
   NUM VARCHAR2(20))

/
