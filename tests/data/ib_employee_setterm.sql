/*
 *  Personnel database: departments, employees, projects and sales.
 *  Dialect 3 script for isql, procedures and triggers in SET TERM blocks.
 */

SET SQL DIALECT 3;

/* Domains */

CREATE DOMAIN FIRSTNAME AS VARCHAR(15);
CREATE DOMAIN LASTNAME AS VARCHAR(20);
CREATE DOMAIN PHONENUMBER AS VARCHAR(20);
CREATE DOMAIN COUNTRYNAME AS VARCHAR(15);
CREATE DOMAIN ADDRESSLINE AS VARCHAR(30);
CREATE DOMAIN EMPNO AS SMALLINT;
CREATE DOMAIN DEPTNO AS CHAR(3)
    CHECK (VALUE = '000' OR (VALUE > '0' AND VALUE <= '999') OR VALUE IS NULL);
CREATE DOMAIN PROJNO AS CHAR(5)
    CHECK (VALUE = UPPER (VALUE));
CREATE DOMAIN CUSTNO AS INTEGER
    CHECK (VALUE > 1000);
CREATE DOMAIN JOBCODE AS VARCHAR(5)
    CHECK (VALUE > '99999');
CREATE DOMAIN JOBGRADE AS SMALLINT
    CHECK (VALUE BETWEEN 0 AND 6);
CREATE DOMAIN SALARY AS NUMERIC(10,2)
    DEFAULT 0
    CHECK (VALUE > 0);
CREATE DOMAIN BUDGET AS DECIMAL(12,2)
    DEFAULT 50000
    CHECK (VALUE > 10000 AND VALUE <= 2000000);
CREATE DOMAIN PRODTYPE AS VARCHAR(12)
    DEFAULT 'software' NOT NULL
    CHECK (VALUE IN ('software', 'hardware', 'other', 'N/A'));
CREATE DOMAIN PONUMBER AS CHAR(8)
    CHECK (VALUE STARTING WITH 'V');

/* Generators */

CREATE GENERATOR EMP_NO_GEN;
SET GENERATOR EMP_NO_GEN TO 145;
CREATE GENERATOR CUST_NO_GEN;
SET GENERATOR CUST_NO_GEN TO 1015;

/* Tables */

CREATE TABLE COUNTRY
(
    COUNTRY         COUNTRYNAME NOT NULL,
    CURRENCY        VARCHAR(10) NOT NULL,
    PRIMARY KEY (COUNTRY)
);

CREATE TABLE JOB
(
    JOB_CODE         JOBCODE NOT NULL,
    JOB_GRADE        JOBGRADE NOT NULL,
    JOB_COUNTRY      COUNTRYNAME NOT NULL,
    JOB_TITLE        VARCHAR(25) NOT NULL,
    MIN_SALARY       SALARY NOT NULL,
    MAX_SALARY       SALARY NOT NULL,
    JOB_REQUIREMENT  BLOB SUB_TYPE 1 SEGMENT SIZE 400,
    LANGUAGE_REQ     VARCHAR(15) [5],
    PRIMARY KEY (JOB_CODE, JOB_GRADE, JOB_COUNTRY),
    FOREIGN KEY (JOB_COUNTRY) REFERENCES COUNTRY (COUNTRY),
    CHECK (MIN_SALARY < MAX_SALARY)
);

CREATE ASCENDING INDEX MINSALX ON JOB (JOB_COUNTRY, MIN_SALARY);
CREATE DESCENDING INDEX MAXSALX ON JOB (JOB_COUNTRY, MAX_SALARY);

CREATE TABLE DEPARTMENT
(
    DEPT_NO         DEPTNO NOT NULL,
    DEPARTMENT      VARCHAR(25) NOT NULL UNIQUE,
    HEAD_DEPT       DEPTNO,
    MNGR_NO         EMPNO,
    BUDGET          BUDGET,
    LOCATION        VARCHAR(15),
    PHONE_NO        PHONENUMBER DEFAULT '555-1234',
    PRIMARY KEY (DEPT_NO),
    FOREIGN KEY (HEAD_DEPT) REFERENCES DEPARTMENT (DEPT_NO)
);

CREATE DESCENDING INDEX BUDGETX ON DEPARTMENT (BUDGET);

CREATE TABLE EMPLOYEE
(
    EMP_NO          EMPNO NOT NULL,
    FIRST_NAME      FIRSTNAME NOT NULL,
    LAST_NAME       LASTNAME NOT NULL,
    PHONE_EXT       VARCHAR(4),
    HIRE_DATE       TIMESTAMP DEFAULT 'NOW' NOT NULL,
    DEPT_NO         DEPTNO NOT NULL,
    JOB_CODE        JOBCODE NOT NULL,
    JOB_GRADE       JOBGRADE NOT NULL,
    JOB_COUNTRY     COUNTRYNAME NOT NULL,
    SALARY          SALARY NOT NULL,
    FULL_NAME       COMPUTED BY (LAST_NAME || ', ' || FIRST_NAME),
    PRIMARY KEY (EMP_NO),
    FOREIGN KEY (DEPT_NO) REFERENCES DEPARTMENT (DEPT_NO),
    FOREIGN KEY (JOB_CODE, JOB_GRADE, JOB_COUNTRY) REFERENCES JOB (JOB_CODE, JOB_GRADE, JOB_COUNTRY),
    CHECK (SALARY >= (SELECT MIN_SALARY FROM JOB WHERE
                        JOB.JOB_CODE = EMPLOYEE.JOB_CODE AND
                        JOB.JOB_GRADE = EMPLOYEE.JOB_GRADE AND
                        JOB.JOB_COUNTRY = EMPLOYEE.JOB_COUNTRY) AND
           SALARY <= (SELECT MAX_SALARY FROM JOB WHERE
                        JOB.JOB_CODE = EMPLOYEE.JOB_CODE AND
                        JOB.JOB_GRADE = EMPLOYEE.JOB_GRADE AND
                        JOB.JOB_COUNTRY = EMPLOYEE.JOB_COUNTRY))
);

CREATE INDEX NAMEX ON EMPLOYEE (LAST_NAME, FIRST_NAME);

CREATE VIEW PHONE_LIST AS
SELECT EMP_NO, FIRST_NAME, LAST_NAME, PHONE_EXT, LOCATION, PHONE_NO
FROM EMPLOYEE, DEPARTMENT
WHERE EMPLOYEE.DEPT_NO = DEPARTMENT.DEPT_NO;

SET TERM !! ;

CREATE TRIGGER SET_EMP_NO FOR EMPLOYEE
BEFORE INSERT AS
BEGIN
    if (new.emp_no is null) then
    new.emp_no = gen_id(emp_no_gen, 1);
END !!

SET TERM ; !!

CREATE TABLE PROJECT
(
    PROJ_ID         PROJNO NOT NULL,
    PROJ_NAME       VARCHAR(20) NOT NULL UNIQUE,
    PROJ_DESC       BLOB SUB_TYPE 1 SEGMENT SIZE 800,
    TEAM_LEADER     EMPNO,
    PRODUCT         PRODTYPE,
    PRIMARY KEY (PROJ_ID),
    FOREIGN KEY (TEAM_LEADER) REFERENCES EMPLOYEE (EMP_NO)
);

CREATE UNIQUE INDEX PRODTYPEX ON PROJECT (PRODUCT, PROJ_NAME);

CREATE TABLE EMPLOYEE_PROJECT
(
    EMP_NO          EMPNO NOT NULL,
    PROJ_ID         PROJNO NOT NULL,
    PRIMARY KEY (EMP_NO, PROJ_ID),
    FOREIGN KEY (EMP_NO) REFERENCES EMPLOYEE (EMP_NO),
    FOREIGN KEY (PROJ_ID) REFERENCES PROJECT (PROJ_ID)
);

CREATE TABLE SALARY_HISTORY
(
    EMP_NO          EMPNO NOT NULL,
    CHANGE_DATE     TIMESTAMP DEFAULT 'NOW' NOT NULL,
    UPDATER_ID      VARCHAR(20) NOT NULL,
    OLD_SALARY      SALARY NOT NULL,
    PERCENT_CHANGE  DOUBLE PRECISION DEFAULT 0 NOT NULL
                    CHECK (PERCENT_CHANGE BETWEEN -50 AND 50),
    NEW_SALARY      COMPUTED BY (OLD_SALARY + OLD_SALARY * PERCENT_CHANGE / 100),
    PRIMARY KEY (EMP_NO, CHANGE_DATE, UPDATER_ID),
    FOREIGN KEY (EMP_NO) REFERENCES EMPLOYEE (EMP_NO)
);

CREATE INDEX UPDATERX ON SALARY_HISTORY (UPDATER_ID);
CREATE DESCENDING INDEX CHANGEX ON SALARY_HISTORY (CHANGE_DATE);

SET TERM !! ;

CREATE TRIGGER SAVE_SALARY_CHANGE FOR EMPLOYEE
AFTER UPDATE AS
BEGIN
    IF (old.salary <> new.salary) THEN
        INSERT INTO salary_history
            (emp_no, change_date, updater_id, old_salary, percent_change)
        VALUES (
            old.emp_no,
            'NOW',
            user,
            old.salary,
            (new.salary - old.salary) * 100 / old.salary);
END !!

SET TERM ; !!

CREATE TABLE CUSTOMER
(
    CUST_NO         CUSTNO NOT NULL,
    CUSTOMER        VARCHAR(25) NOT NULL,
    CONTACT_FIRST   FIRSTNAME,
    CONTACT_LAST    LASTNAME,
    PHONE_NO        PHONENUMBER,
    ADDRESS_LINE1   ADDRESSLINE,
    ADDRESS_LINE2   ADDRESSLINE,
    CITY            VARCHAR(25),
    STATE_PROVINCE  VARCHAR(15),
    COUNTRY         COUNTRYNAME,
    POSTAL_CODE     VARCHAR(12),
    ON_HOLD         CHAR(1) DEFAULT NULL
                    CHECK (ON_HOLD IS NULL OR ON_HOLD = '*'),
    PRIMARY KEY (CUST_NO),
    FOREIGN KEY (COUNTRY) REFERENCES COUNTRY (COUNTRY)
);

CREATE INDEX CUSTNAMEX ON CUSTOMER (CUSTOMER);
CREATE INDEX CUSTREGION ON CUSTOMER (COUNTRY, CITY);

SET TERM !! ;

CREATE TRIGGER SET_CUST_NO FOR CUSTOMER
BEFORE INSERT AS
BEGIN
    if (new.cust_no is null) then
    new.cust_no = gen_id(cust_no_gen, 1);
END !!

SET TERM ; !!

CREATE TABLE SALES
(
    PO_NUMBER       PONUMBER NOT NULL,
    CUST_NO         CUSTNO NOT NULL,
    SALES_REP       EMPNO,
    ORDER_STATUS    VARCHAR(7) DEFAULT 'new' NOT NULL
                    CHECK (ORDER_STATUS IN ('new', 'open', 'shipped', 'waiting')),
    ORDER_DATE      TIMESTAMP DEFAULT 'NOW' NOT NULL,
    SHIP_DATE       TIMESTAMP
                    CHECK (SHIP_DATE >= ORDER_DATE OR SHIP_DATE IS NULL),
    DATE_NEEDED     TIMESTAMP
                    CHECK (DATE_NEEDED > ORDER_DATE OR DATE_NEEDED IS NULL),
    PAID            CHAR(1) DEFAULT 'n'
                    CHECK (PAID IN ('y', 'n')),
    QTY_ORDERED     INTEGER DEFAULT 1 NOT NULL
                    CHECK (QTY_ORDERED >= 1),
    TOTAL_VALUE     DECIMAL(9,2) NOT NULL
                    CHECK (TOTAL_VALUE >= 0),
    DISCOUNT        FLOAT DEFAULT 0 NOT NULL
                    CHECK (DISCOUNT >= 0 AND DISCOUNT <= 1),
    ITEM_TYPE       PRODTYPE,
    AGED            COMPUTED BY (SHIP_DATE - ORDER_DATE),
    PRIMARY KEY (PO_NUMBER),
    FOREIGN KEY (CUST_NO) REFERENCES CUSTOMER (CUST_NO),
    FOREIGN KEY (SALES_REP) REFERENCES EMPLOYEE (EMP_NO),
    CHECK (NOT (ORDER_STATUS = 'shipped' AND SHIP_DATE IS NULL))
);

CREATE INDEX NEEDX ON SALES (DATE_NEEDED);
CREATE INDEX SALESTATX ON SALES (ORDER_STATUS, PAID);
CREATE DESCENDING INDEX QTYX ON SALES (ITEM_TYPE, QTY_ORDERED);

SET TERM !! ;

CREATE TRIGGER POST_NEW_ORDER FOR SALES
AFTER INSERT AS
BEGIN
    POST_EVENT 'new_order';
END !!

SET TERM ; !!

/* The department manager is an employee: added once both tables exist. */
ALTER TABLE DEPARTMENT ADD FOREIGN KEY (MNGR_NO) REFERENCES EMPLOYEE (EMP_NO);

/* Exceptions */

CREATE EXCEPTION UNKNOWN_EMP_ID 'Invalid employee number or project id.';
CREATE EXCEPTION REASSIGN_SALES 'Reassign the sales records before deleting this employee.';
CREATE EXCEPTION ORDER_ALREADY_SHIPPED 'Order status is "shipped."';
CREATE EXCEPTION CUSTOMER_ON_HOLD 'This customer is on hold.';
CREATE EXCEPTION CUSTOMER_CHECK 'Overdue balance -- can not ship.';

/* Procedures */

SET TERM !! ;

CREATE PROCEDURE GET_EMP_PROJ (EMP_NO SMALLINT)
RETURNS (PROJ_ID CHAR(5)) AS
BEGIN
    FOR SELECT proj_id
        FROM employee_project
        WHERE emp_no = :emp_no
        INTO :proj_id
    DO
        SUSPEND;
END !!

CREATE PROCEDURE ADD_EMP_PROJ (EMP_NO SMALLINT, PROJ_ID CHAR(5)) AS
BEGIN
    BEGIN
    INSERT INTO employee_project (emp_no, proj_id) VALUES (:emp_no, :proj_id);
    WHEN SQLCODE -530 DO
        EXCEPTION unknown_emp_id;
    END
    SUSPEND;
END !!

CREATE PROCEDURE SUB_TOT_BUDGET (HEAD_DEPT CHAR(3))
RETURNS (TOT_BUDGET DECIMAL(12, 2), AVG_BUDGET DECIMAL(12, 2),
    MIN_BUDGET DECIMAL(12, 2), MAX_BUDGET DECIMAL(12, 2))
AS
BEGIN
    SELECT SUM(budget), AVG(budget), MIN(budget), MAX(budget)
        FROM department
        WHERE head_dept = :head_dept
        INTO :tot_budget, :avg_budget, :min_budget, :max_budget;
    SUSPEND;
END !!

CREATE PROCEDURE DELETE_EMPLOYEE (EMP_NUM INTEGER)
AS
    DECLARE VARIABLE any_sales INTEGER;
BEGIN
    any_sales = 0;

    /*
     *  If there are any sales records referencing this employee,
     *  can't delete the employee until the sales are re-assigned
     *  to another employee or changed to NULL.
     */
    SELECT count(po_number)
    FROM sales
    WHERE sales_rep = :emp_num
    INTO :any_sales;

    IF (any_sales > 0) THEN
    BEGIN
        EXCEPTION reassign_sales;
        SUSPEND;
    END

    /* If the employee is a manager, update the department. */
    UPDATE department
    SET mngr_no = NULL
    WHERE mngr_no = :emp_num;

    /* If the employee is a project leader, update project. */
    UPDATE project
    SET team_leader = NULL
    WHERE team_leader = :emp_num;

    /* Delete the employee from any projects. */
    DELETE FROM employee_project
    WHERE emp_no = :emp_num;

    /* Delete old salary records. */
    DELETE FROM salary_history
    WHERE emp_no = :emp_num;

    /* Delete the employee. */
    DELETE FROM employee
    WHERE emp_no = :emp_num;

    SUSPEND;
END !!

CREATE PROCEDURE DEPT_BUDGET (DNO CHAR(3))
RETURNS (TOT DECIMAL(12,2)) AS
    DECLARE VARIABLE sumb DECIMAL(12, 2);
    DECLARE VARIABLE rdno CHAR(3);
    DECLARE VARIABLE cnt INTEGER;
BEGIN
    tot = 0;

    SELECT budget FROM department WHERE dept_no = :dno INTO :tot;

    SELECT count(budget) FROM department WHERE head_dept = :dno INTO :cnt;

    IF (cnt = 0) THEN
        SUSPEND;

    FOR SELECT dept_no
        FROM department
        WHERE head_dept = :dno
        INTO :rdno
    DO
        BEGIN
            EXECUTE PROCEDURE dept_budget :rdno RETURNING_VALUES :sumb;
            tot = tot + sumb;
        END

    SUSPEND;
END !!

CREATE PROCEDURE ORG_CHART
RETURNS (HEAD_DEPT CHAR(25), DEPARTMENT CHAR(25),
        MNGR_NAME CHAR(20), TITLE CHAR(5), EMP_CNT INTEGER)
AS
    DECLARE VARIABLE mngr_no INTEGER;
    DECLARE VARIABLE dno CHAR(3);
BEGIN
    FOR SELECT h.department, d.department, d.mngr_no, d.dept_no
        FROM department d
        LEFT OUTER JOIN department h ON d.head_dept = h.dept_no
        ORDER BY d.dept_no
        INTO :head_dept, :department, :mngr_no, :dno
    DO
    BEGIN
        IF (:mngr_no IS NULL) THEN
        BEGIN
            mngr_name = '--TBH--';
            title = '';
        END

        ELSE
            SELECT full_name, job_code
            FROM employee
            WHERE emp_no = :mngr_no
            INTO :mngr_name, :title;

        SELECT COUNT(emp_no)
        FROM employee
        WHERE dept_no = :dno
        INTO :emp_cnt;

        SUSPEND;
    END
END !!

CREATE PROCEDURE MAIL_LABEL (CUST_NO INTEGER)
RETURNS (LINE1 CHAR(40), LINE2 CHAR(40), LINE3 CHAR(40),
        LINE4 CHAR(40), LINE5 CHAR(40), LINE6 CHAR(40))
AS
    DECLARE VARIABLE customer VARCHAR(25);
    DECLARE VARIABLE first_name VARCHAR(15);
    DECLARE VARIABLE last_name VARCHAR(20);
    DECLARE VARIABLE addr1 VARCHAR(30);
    DECLARE VARIABLE addr2 VARCHAR(30);
    DECLARE VARIABLE city VARCHAR(25);
    DECLARE VARIABLE state VARCHAR(15);
    DECLARE VARIABLE country VARCHAR(15);
    DECLARE VARIABLE postcode VARCHAR(12);
    DECLARE VARIABLE cnt INTEGER;
BEGIN
    line1 = '';
    line2 = '';
    line3 = '';
    line4 = '';
    line5 = '';
    line6 = '';

    SELECT customer, contact_first, contact_last, address_line1,
        address_line2, city, state_province, country, postal_code
    FROM CUSTOMER
    WHERE cust_no = :cust_no
    INTO :customer, :first_name, :last_name, :addr1, :addr2,
        :city, :state, :country, :postcode;

    IF (customer IS NOT NULL) THEN
        line1 = customer;
    IF (first_name IS NOT NULL) THEN
        line2 = first_name || ' ' || last_name;
    ELSE
        line2 = last_name;
    IF (addr1 IS NOT NULL) THEN
        line3 = addr1;
    IF (addr2 IS NOT NULL) THEN
        line4 = addr2;

    IF (country = 'USA') THEN
    BEGIN
        IF (city IS NOT NULL) THEN
            line5 = city || ', ' || state || '  ' || postcode;
        ELSE
            line5 = state || '  ' || postcode;
    END
    ELSE
    BEGIN
        IF (city IS NOT NULL) THEN
            line5 = city || ' ' || state;
        ELSE
            line5 = state;
        line6 = country || '    ' || postcode;
    END

    SUSPEND;
END !!

CREATE PROCEDURE SHIP_ORDER (PO_NUM CHAR(8))
AS
    DECLARE VARIABLE ord_stat CHAR(7);
    DECLARE VARIABLE hold_stat CHAR(1);
    DECLARE VARIABLE cust_no INTEGER;
    DECLARE VARIABLE any_po CHAR(8);
BEGIN
    SELECT s.order_status, c.on_hold, c.cust_no
    FROM sales s, customer c
    WHERE po_number = :po_num
    AND s.cust_no = c.cust_no
    INTO :ord_stat, :hold_stat, :cust_no;

    /* This purchase order has been already shipped. */
    IF (ord_stat = 'shipped') THEN
    BEGIN
        EXCEPTION order_already_shipped;
        SUSPEND;
    END

    /* Customer is on hold. */
    ELSE IF (hold_stat = '*') THEN
    BEGIN
        EXCEPTION customer_on_hold;
        SUSPEND;
    END

    /*
     *  If there is an unpaid balance on orders shipped over 2 months ago,
     *  put the customer on hold.
     */
    FOR SELECT po_number
        FROM sales
        WHERE cust_no = :cust_no
        AND order_status = 'shipped'
        AND paid = 'n'
        AND ship_date < CAST('NOW' AS TIMESTAMP) - 60
        INTO :any_po
    DO
    BEGIN
        EXCEPTION customer_check;

        UPDATE customer
        SET on_hold = '*'
        WHERE cust_no = :cust_no;

        SUSPEND;
    END

    /* Ship the order. */
    UPDATE sales
    SET order_status = 'shipped', ship_date = 'NOW'
    WHERE po_number = :po_num;

    SUSPEND;
END !!

CREATE PROCEDURE SHOW_LANGS (CODE VARCHAR(5), GRADE SMALLINT, CTY VARCHAR(15))
RETURNS (LANGUAGES VARCHAR(15))
AS
    DECLARE VARIABLE i INTEGER;
BEGIN
    i = 1;
    WHILE (i <= 5) DO
    BEGIN
        SELECT language_req[:i] FROM job
        WHERE ((job_code = :code) AND (job_grade = :grade) AND (job_country = :cty)
            AND (language_req IS NOT NULL))
        INTO :languages;
        IF (languages = ' ') THEN  /* Prints 'NULL' instead of blanks */
            languages = 'NULL';
        i = i + 1;
        SUSPEND;
    END
END !!

SET TERM ; !!

/* Privileges */

GRANT ALL PRIVILEGES ON COUNTRY TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON JOB TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON DEPARTMENT TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON EMPLOYEE TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON PHONE_LIST TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON PROJECT TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON EMPLOYEE_PROJECT TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON SALARY_HISTORY TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON CUSTOMER TO PUBLIC WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON SALES TO PUBLIC WITH GRANT OPTION;

GRANT EXECUTE ON PROCEDURE GET_EMP_PROJ TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE ADD_EMP_PROJ TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE SUB_TOT_BUDGET TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE DELETE_EMPLOYEE TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE DEPT_BUDGET TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE ORG_CHART TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE MAIL_LABEL TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE SHIP_ORDER TO PUBLIC WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE SHOW_LANGS TO PUBLIC WITH GRANT OPTION;

/* Descriptions, written the old way */

DESCRIBE TABLE EMPLOYEE 'Everyone on the payroll';
DESCRIBE FIELD FULL_NAME TABLE EMPLOYEE 'Last name, first name';
DESCRIBE PROCEDURE ORG_CHART 'Departments with their managers and head counts';
DESCRIBE PARAMETER PO_NUM PROCEDURE SHIP_ORDER 'Purchase order to ship';

COMMIT WORK;
