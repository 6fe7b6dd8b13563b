-- Sybase ASE ddlgen-style script of our own: columns named with reserved
-- words, a procedure that keeps its rows in a table variable and a temporary
-- table, and a lock scheme changed by ALTER TABLE, which is passed over with
-- a warning.

use sales
go

setuser 'dbo'
go

-----------------------------------------------------------------------------
-- DDL for Table 'sales.dbo.ledger'
-----------------------------------------------------------------------------
print '<<<<< CREATING Table - "sales.dbo.ledger" >>>>>'
go

create table dbo.ledger (
	id                              int                              not null,
	[select]                        int                                  null,
	[key]                           varchar(10)                          null,
	amount                          money                                null,
	CONSTRAINT ledger_pk PRIMARY KEY CLUSTERED ( id )  on 'default'
)
lock allpages
 on 'default'
go

alter table dbo.ledger lock datarows
go

-----------------------------------------------------------------------------
-- DDL for Stored Procedure 'sales.dbo.ledger_total'
-----------------------------------------------------------------------------
print '<<<<< CREATING Stored Procedure - "sales.dbo.ledger_total" >>>>>'
go

create procedure dbo.ledger_total @min int = 0
as
begin
	declare @t table (id int not null, amount money null)
	create table #seen (id int)
	insert into @t (id, amount) select id, amount from dbo.ledger where [select] >= @min
	insert into #seen select id from @t
	select sum(amount) from @t
	drop table #seen
end
go
