-- The stock table of the next release: a longer title, a wider price, a
-- larger quantity counted from one, a note that must be given, no default
-- status, the date a row was added, and the label in single-byte text.
create table item (
    item_id    int           not null,
    title      varchar(80)   not null,
    price      numeric(10,2) null,
    qty        int           default 1 not null,
    note       varchar(100)  not null,
    status     char(1)       not null,
    added      datetime      default getdate() null,
    label      varchar(20)   null,
    constraint item_pk primary key (item_id)
)
go
