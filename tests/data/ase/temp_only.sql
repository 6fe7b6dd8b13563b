-- A work script of our own: it makes a temporary table and nothing the
-- catalog keeps.
create table #work (a int, b varchar(10) null)
go
insert into #work values (1, 'x')
go
