-- The shop's schema of the next release: orders have a note, an index
-- covers the customer, the totals have an upper bound and a grant more.
-- A shop's schema as a person writes it for Sybase ASE: user types with a
-- rule and a default bound to them, tables, indexes, a view, procedures
-- (one of a numbered group), a trigger, logins, users, a role and grants.
use shop
go
exec sp_addtype zipcode, 'char(5)', 'not null'
go
exec sp_addtype money_amt, 'numeric(12,2)', 'null'
go
create rule positive_rule as @value >= 0
go
create default zero_default as 0
go
exec sp_bindrule 'positive_rule', 'money_amt'
go
create table customer (
    cust_id    int          identity not null,
    name       varchar(60)  not null,
    zip        zipcode,
    credit     money_amt    null,
    constraint customer_pk primary key clustered (cust_id)
)
go
create table orders (
    order_id   int          not null,
    cust_id    int          not null,
    qty        int          not null,
    price      money_amt    null,
    placed     datetime     default getdate() not null,
    note       varchar(200) null,
    constraint orders_pk primary key (order_id),
    constraint orders_cust_fk foreign key (cust_id) references customer (cust_id)
)
go
exec sp_bindrule positive_rule, 'orders.qty'
go
exec sp_bindefault zero_default, 'orders.price'
go
create unique nonclustered index customer_name_ix on customer (name, cust_id desc)
go
create index orders_placed_ix on orders (placed, cust_id) with fillfactor = 80
go
create view big_orders (order_id, name, total) as
select o.order_id, c.name, o.qty * o.price
  from orders o, customer c
 where o.cust_id = c.cust_id and o.qty > 100
go
create procedure add_order @order_id int, @cust_id int, @qty int = 1, @price numeric(12,2) = null
as
begin
    declare @n int
    if not exists (select 1 from customer where cust_id = @cust_id)
    begin
        raiserror 20001 'no such customer'
        return 1
    end
    insert orders (order_id, cust_id, qty, price) values (@order_id, @cust_id, @qty, @price)
    select @n = @@rowcount
    return 0
end
go
create procedure add_order;2 @order_id int
as
    delete orders where order_id = @order_id
go
create procedure customer_totals @min int = 0, @max int = null
as
    create table #t (cust_id int, total numeric(14,2) null)
    insert #t select cust_id, sum(qty * price) from orders group by cust_id
    select c.name, t.total from #t t, customer c where t.cust_id = c.cust_id and t.total >= @min
      and (@max is null or t.total <= @max)
    drop table #t
go
create trigger orders_qty_tr on orders for insert, update
as
    if exists (select 1 from inserted where qty > 10000)
    begin
        rollback transaction
        raiserror 20002 'quantity too large'
    end
go
exec sp_addlogin clerk_login, 'Secret123', shop
go
exec sp_adduser clerk_login, clerk
go
create role order_entry
go
grant select, insert, update on orders to order_entry
go
grant select on big_orders to public
go
grant select on customer to order_entry
go
grant execute on add_order to order_entry
go
