-- In the form of SQL Server Management Studio's "Generate Scripts" for
-- SQL Server 2016: a schema's table with CLR-typed columns whose defaults
-- call static members of their types, a rule bound to a column by its
-- three-part name, roles with their members and grants, and descriptions.
USE [Shop]
GO
/****** Object:  DatabaseRole [reporting]    Script Date: 12/15/2026 7:00:00 AM ******/
CREATE ROLE [reporting]
GO
/****** Object:  DatabaseRole [auditors]    Script Date: 12/15/2026 7:00:00 AM ******/
EXEC dbo.sp_addrole @rolename = N'auditors'
GO
ALTER ROLE [db_datareader] ADD MEMBER [reporting]
GO
EXEC sp_addrolemember N'db_datareader', N'auditors'
GO
/****** Object:  Schema [sales]    Script Date: 12/15/2026 7:00:00 AM ******/
CREATE SCHEMA [sales]
GO
/****** Object:  Rule [sales].[r_pos]    Script Date: 12/15/2026 7:00:00 AM ******/
CREATE RULE [sales].[r_pos] 
AS
@value > 0
GO
SET ANSI_NULLS ON
GO
SET QUOTED_IDENTIFIER ON
GO
/****** Object:  Table [sales].[stores]    Script Date: 12/15/2026 7:00:00 AM ******/
CREATE TABLE [sales].[stores](
	[id] [int] NOT NULL,
	[name] [nvarchar](max) NOT NULL,
	[spot] [geography] NULL,
	[node] [hierarchyid] NULL,
	[qty] [int] NULL,
 CONSTRAINT [PK_stores] PRIMARY KEY CLUSTERED 
(
	[id] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
ALTER TABLE [sales].[stores] ADD  CONSTRAINT [DF_stores_spot]  DEFAULT (geography::Point((47.65),(-122.35),(4326))) FOR [spot]
GO
ALTER TABLE [sales].[stores] ADD  CONSTRAINT [DF_stores_node]  DEFAULT (hierarchyid::GetRoot()) FOR [node]
GO
EXEC sys.sp_bindrule @rulename=N'[sales].[r_pos]', @objname=N'[sales].[stores].[qty]' , @futureonly='futureonly'
GO
GRANT SELECT ON [sales].[stores] TO [reporting]
GO
EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Stores of the shop' , @level0type=N'SCHEMA',@level0name=N'sales', @level1type=N'TABLE',@level1name=N'stores'
GO
EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Where the store stands' , @level0type=N'SCHEMA',@level0name=N'sales', @level1type=N'TABLE',@level1name=N'stores', @level2type=N'COLUMN',@level2name=N'spot'
GO
