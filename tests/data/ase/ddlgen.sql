-- Sybase ASE ddlgen-style script of our own: a sales database with its
-- segment placement, lock schemes, identities, unsigned and unichar types,
-- computed columns, named and unnamed constraints and lower-case go lines.

use sales
go

setuser 'dbo'
go

-----------------------------------------------------------------------------
-- DDL for Table 'sales.dbo.region'
-----------------------------------------------------------------------------
print '<<<<< CREATING Table - "sales.dbo.region" >>>>>'
go

IF EXISTS (SELECT 1 FROM sysobjects WHERE name = 'region' AND type = 'U')
    drop table dbo.region
go

create table dbo.region (
	region_id                       smallint                         not null,
	name                            varchar(40)                      not null,
	label                           unichar(20)                          null,
	notes                           unitext                              null,
	CONSTRAINT region_pk PRIMARY KEY CLUSTERED ( region_id )  on 'default'
)
lock allpages
with dml_logging = full
 on 'default'
go

sp_placeobject 'default', 'dbo.region.tregion'
go

-----------------------------------------------------------------------------
-- DDL for Table 'sales.dbo.customer'
-----------------------------------------------------------------------------
create table dbo.customer (
	cust_id                         numeric(10,0)                    identity,
	region_id                       smallint                         not null,
	name                            univarchar(60)                   not null,
	credit                          money                            DEFAULT  0
                                                                         null,
	visits                          unsigned int                     DEFAULT  0
                                                                         not null,
	created                         datetime                         DEFAULT  getdate()
                                                                         not null,
	rating                          float(16)                            null,
	CONSTRAINT customer_pk PRIMARY KEY NONCLUSTERED ( cust_id )  on 'default',
	CONSTRAINT customer_region_fk FOREIGN KEY (region_id) REFERENCES dbo.region(region_id),
	CONSTRAINT customer_credit_ck CHECK (credit >= 0 and credit < 1000000),
	CHECK (visits < 100000)
)
lock datarows
with exp_row_size = 1, reservepagegap = 0, identity_gap = 10
 on 'default'
go

Grant Select on dbo.customer to public
go

-----------------------------------------------------------------------------
-- DDL for Table 'sales.dbo.orders'
-----------------------------------------------------------------------------
create table dbo.orders (
	order_id                        unsigned bigint                  not null,
	cust_id                         numeric(10,0)                    not null,
	qty                             int                              not null,
	price                           decimal(12,2)                    not null,
	total                           AS qty * price  materialized,
	placed                          smalldatetime                    not null,
	code                            char(4)                          DEFAULT  'NEW'
                                                                         not null,
	UNIQUE NONCLUSTERED ( cust_id, placed ),
	FOREIGN KEY (cust_id) REFERENCES dbo.customer
)
lock datapages
 on 'default'
go

-----------------------------------------------------------------------------
-- DDL for Index 'orders_placed'
-----------------------------------------------------------------------------
create nonclustered index orders_placed
on sales.dbo.orders(placed)
go

-----------------------------------------------------------------------------
-- DDL for Table 'sales.dbo.note'
-----------------------------------------------------------------------------
create table dbo.note (
	note_id                         int                              identity,
	body                            text                                 null,
	[seq_no]                        unsigned smallint                    null,
	flag                            bit                              DEFAULT  0
                                                                         not null,
	CONSTRAINT note_pk PRIMARY KEY CLUSTERED ( note_id )  on 'default'
)
lock allpages
 on 'default'
go

alter table dbo.note add constraint note_order_ck check ([seq_no] > 0)
go
