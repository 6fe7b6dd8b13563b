Rem
Rem hr_style.sql
Rem
Rem    NAME
Rem      hr_style.sql - a small schema written in the style of the sample
Rem      schemas' creation scripts
Rem
REM ********************************************************************

SET FEEDBACK 1
SET NUMWIDTH 10
SET LINESIZE 80
SET TRIMSPOOL ON
SET TAB OFF
SET PAGESIZE 100
SET ECHO OFF

REM ********************************************************************
REM Create the REGIONS table to hold region information for locations

Prompt ******  Creating REGIONS table ....

CREATE TABLE regions
    ( region_id      NUMBER
       CONSTRAINT  region_id_nn NOT NULL
    , region_name    VARCHAR2(25)
    );

CREATE UNIQUE INDEX reg_id_pk
ON regions (region_id);

ALTER TABLE regions
ADD ( CONSTRAINT reg_id_pk
       		 PRIMARY KEY (region_id)
    ) ;

Prompt ******  Creating DEPARTMENTS table ....

CREATE TABLE departments
    ( department_id    NUMBER(4)
    , department_name  VARCHAR2(30 BYTE)
	CONSTRAINT  dept_name_nn  NOT NULL
    , manager_id       NUMBER(6)
    , region_id        NUMBER
    , created_at       TIMESTAMP(6) WITH LOCAL TIME ZONE DEFAULT SYSTIMESTAMP
    ) ;

CREATE UNIQUE INDEX dept_id_pk
ON departments (department_id) ;

ALTER TABLE departments
ADD ( CONSTRAINT dept_id_pk
       		 PRIMARY KEY (department_id)
    , CONSTRAINT dept_reg_fk
       		 FOREIGN KEY (region_id)
        	  REFERENCES regions
    ) ;

Prompt ******  Creating EMPLOYEES table ....

CREATE TABLE employees
    ( employee_id    NUMBER(6)
    , first_name     VARCHAR2(20 CHAR)
    , last_name      VARCHAR2(25)
	 CONSTRAINT     emp_last_name_nn  NOT NULL
    , email          VARCHAR2(25)
	CONSTRAINT     emp_email_nn  NOT NULL
    , hire_date      DATE
	CONSTRAINT     emp_hire_date_nn  NOT NULL
    , salary         NUMBER(8,2)
    , commission_pct NUMBER(2,2)
    , department_id  NUMBER(4)
    , CONSTRAINT     emp_salary_min
                     CHECK (salary > 0)
    , CONSTRAINT     emp_email_uk
                     UNIQUE (email)
    ) ;

CREATE UNIQUE INDEX emp_emp_id_pk
ON employees (employee_id) ;

ALTER TABLE employees
ADD ( CONSTRAINT     emp_emp_id_pk
                     PRIMARY KEY (employee_id)
    , CONSTRAINT     emp_dept_fk
                     FOREIGN KEY (department_id)
                      REFERENCES departments
    ) ;

Prompt ******  Creating AUDIT_LOG table ....

CREATE TABLE audit_log
    ( log_id     NUMBER GENERATED ALWAYS AS IDENTITY (START WITH 1 INCREMENT BY 1)
    , logged_at  TIMESTAMP(6) WITH TIME ZONE DEFAULT SYSTIMESTAMP NOT NULL
    , duration   INTERVAL DAY(2) TO SECOND(6)
    , payload    CLOB
    , amount     NUMBER(*,2)
    , CONSTRAINT audit_log_pk PRIMARY KEY (log_id)
    ) TABLESPACE users;

CREATE INDEX emp_name_ix
       ON employees (last_name, first_name);

Rem 	Useful for any subsequent addition of rows to employees table
Rem 	Starts with 207

CREATE SEQUENCE employees_seq
 START WITH     207
 INCREMENT BY   1
 NOCACHE
 NOCYCLE;

CREATE SEQUENCE departments_seq
 START WITH     280
 INCREMENT BY   10
 MAXVALUE       9990
 NOCACHE
 NOCYCLE;

REM ********************************************************************
REM Object and collection types

CREATE OR REPLACE TYPE phone_t AS OBJECT
    ( kind    VARCHAR2(10)
    , num     VARCHAR2(20)
    , MEMBER FUNCTION formatted RETURN VARCHAR2
    ) NOT FINAL;
/

CREATE OR REPLACE TYPE phone_list_t AS VARRAY(5) OF phone_t;
/

CREATE OR REPLACE TYPE name_list_t AS TABLE OF VARCHAR2(30);
/

REM ********************************************************************
REM Views

CREATE OR REPLACE VIEW emp_details_view
  (employee_id,
   department_id,
   first_name,
   last_name,
   department_name)
AS SELECT
  e.employee_id,
  e.department_id,
  e.first_name,
  e.last_name,
  d.department_name
FROM
  employees e,
  departments d
WHERE e.department_id = d.department_id
WITH READ ONLY;

REM ********************************************************************
REM A package with overloaded functions

CREATE OR REPLACE PACKAGE emp_pkg AS
  FUNCTION salary_of(p_id IN NUMBER) RETURN NUMBER;
  FUNCTION salary_of(p_email IN VARCHAR2) RETURN NUMBER;
END emp_pkg;
/

CREATE OR REPLACE PACKAGE BODY emp_pkg AS
  FUNCTION salary_of(p_id IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT salary INTO v FROM employees WHERE employee_id = p_id;
    RETURN v;
  END;
  FUNCTION salary_of(p_email IN VARCHAR2) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT salary INTO v FROM employees WHERE email = p_email;
    RETURN v;
  END;
END emp_pkg;
/

CREATE OR REPLACE PROCEDURE secure_dml
IS
BEGIN
  IF TO_CHAR (SYSDATE, 'HH24:MI') NOT BETWEEN '08:00' AND '18:00'
        OR TO_CHAR (SYSDATE, 'DY') IN ('SAT', 'SUN') THEN
	RAISE_APPLICATION_ERROR (-20205,
		'You may only make changes during normal office hours');
  END IF;
END secure_dml;
/

REM ********************************************************************
REM Triggers: a statement trigger and a row trigger

CREATE OR REPLACE TRIGGER secure_employees
  BEFORE INSERT OR UPDATE OR DELETE ON employees
BEGIN
  secure_dml;
END secure_employees;
/

ALTER TRIGGER secure_employees DISABLE;

CREATE OR REPLACE TRIGGER update_salary_check
  AFTER UPDATE OF salary ON employees
  FOR EACH ROW
  WHEN (new.salary > 100000)
BEGIN
  RAISE_APPLICATION_ERROR (-20206, 'Salary too high');
END;
/

REM ********************************************************************
REM Comments

COMMENT ON TABLE regions
IS 'Regions table that contains region numbers and names.
Contains 4 rows; references with the Countries table.';

COMMENT ON COLUMN regions.region_id IS
'Primary key of regions table.';

COMMENT ON TABLE employees
IS 'employees table. Contains 107 rows. References with departments table.';

COMMENT ON COLUMN employees.salary
IS 'Monthly salary of the employee. Must be greater
than zero (enforced by constraint emp_salary_min)';

COMMIT;
