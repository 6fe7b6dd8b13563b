-- Sybase ASE columns of a stock table before a release changes them in
-- place: lengths, precision, a type, nullability and defaults.
create table item (
    item_id    int           not null,
    title      varchar(40)   not null,
    price      numeric(8,2)  null,
    qty        smallint      default 0 not null,
    note       varchar(100)  null,
    status     char(1)       default 'N' not null,
    added      datetime      null,
    label      nvarchar(20)  null,
    constraint item_pk primary key (item_id)
)
go
