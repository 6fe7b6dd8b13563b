-- Sybase SQL Anywhere reload script, in the form dbunload writes one: the
-- helper procedure it makes for its own connection, then the tables.
%
% Helper procedures of the reload
%
CREATE TEMPORARY PROCEDURE "sa_unload_display_table_status"(
	IN msgid INT, IN ord INT, IN numtabs INT, IN user_name VARCHAR(128), IN table_name VARCHAR(128) )
BEGIN
    DECLARE msg LONG VARCHAR;
    SET msg = 'Reloading ' || user_name || '.' || table_name || '; ' || ord || ' of ' || numtabs;
    MESSAGE msg TYPE INFO TO CLIENT;
END
go
CREATE TEMPORARY FUNCTION "sa_unload_count"() RETURNS INT
BEGIN
    RETURN 1;
END
go
%
% Create tables
%
CREATE TABLE "DBA"."items" (
	"id"                             integer NOT NULL
	,"label"                         varchar(40) NULL
	,PRIMARY KEY ("id")
)
go
CALL "sa_unload_display_table_status"( 17712, 1, 1, 'DBA', 'items' )
go
