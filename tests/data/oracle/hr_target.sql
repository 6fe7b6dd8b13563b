REM An older state of hr_style.sql, as a deployed database still has it.
SET ECHO OFF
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

CREATE TABLE departments
    ( department_id    NUMBER(4)
    , department_name  VARCHAR2(20)
	CONSTRAINT  dept_name_nn  NOT NULL
    , manager_id       NUMBER(6)
    , region_id        NUMBER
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

CREATE TABLE employees
    ( employee_id    NUMBER(6)
    , first_name     VARCHAR2(20 CHAR)
    , last_name      VARCHAR2(25)
	 CONSTRAINT     emp_last_name_nn  NOT NULL
    , email          VARCHAR2(25)
	CONSTRAINT     emp_email_nn  NOT NULL
    , phone_number   VARCHAR2(20)
    , hire_date      DATE
	CONSTRAINT     emp_hire_date_nn  NOT NULL
    , salary         NUMBER(8,2)
    , department_id  NUMBER(4)
    , CONSTRAINT     emp_salary_min
                     CHECK (salary > 0)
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

CREATE INDEX emp_name_ix
       ON employees (last_name, first_name);

CREATE TABLE old_log
    ( id    NUMBER
    , text  VARCHAR2(200)
    );

CREATE SEQUENCE employees_seq
 START WITH     207
 INCREMENT BY   1
 NOCACHE
 NOCYCLE;

CREATE OR REPLACE TYPE phone_t AS OBJECT
    ( kind    VARCHAR2(10)
    , num     VARCHAR2(20)
    , MEMBER FUNCTION formatted RETURN VARCHAR2
    ) NOT FINAL;
/

CREATE OR REPLACE TYPE phone_list_t AS VARRAY(5) OF phone_t;
/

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

CREATE OR REPLACE PACKAGE emp_pkg AS
  FUNCTION salary_of(p_id IN NUMBER) RETURN NUMBER;
END emp_pkg;
/

CREATE OR REPLACE PACKAGE BODY emp_pkg AS
  FUNCTION salary_of(p_id IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT salary INTO v FROM employees WHERE employee_id = p_id;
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

CREATE OR REPLACE TRIGGER secure_employees
  BEFORE INSERT OR UPDATE OR DELETE ON employees
BEGIN
  secure_dml;
END secure_employees;
/

COMMENT ON TABLE regions
IS 'Regions table that contains region numbers and names.';
