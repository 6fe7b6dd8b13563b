-- In the form of SQL Server Management Studio's "Generate Scripts" (object
-- headers, IF NOT EXISTS guards, WITH options and ON [PRIMARY], sp_executesql,
-- sys.sp_bindrule with named N'' arguments, sp_addextendedproperty), with the
-- older forms of hand-written scripts beside them (sp_bindrule without EXEC and
-- with a bare first argument, GRANT on dbo.T TO public). Every form is read with
-- the syntax of every server version: no version is set for a script.
USE [Sales]
GO
/****** Object:  Schema [sales]    Script Date: 12/14/2026 10:00:00 AM ******/
IF NOT EXISTS (SELECT * FROM sys.schemas WHERE name = N'sales')
EXEC sys.sp_executesql N'CREATE SCHEMA [sales]'
GO
CREATE PARTITION FUNCTION [pfYears](int) AS RANGE RIGHT FOR VALUES (2020, 2021, 2022)
GO
CREATE PARTITION SCHEME [psYears] AS PARTITION [pfYears] TO ([PRIMARY], [PRIMARY], [PRIMARY], [PRIMARY])
GO
CREATE TYPE [dbo].[Flag] FROM [bit] NOT NULL
GO
CREATE RULE [dbo].[booleanRule] AS @value IN (0, 1)
GO
CREATE DEFAULT [dbo].[zeroDefault] AS 0
GO
CREATE SEQUENCE [sales].[OrderNumbers] START WITH 5 INCREMENT BY 1
GO
CREATE SEQUENCE [dbo].[OrderNumbers] AS [bigint] START WITH 1 INCREMENT BY 1 MINVALUE 1 MAXVALUE 9223372036854775807 CACHE
GO
SET ANSI_NULLS ON
GO
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[TEST_TYPES]') AND type in (N'U'))
BEGIN
CREATE TABLE [dbo].[TEST_TYPES](
	[id] [int] NOT NULL,
	[myBooleanCol] [int] NULL,
	[zeroCol] [int] NULL,
	[offset] [datetimeoffset](0) NULL,
	[stamp] [datetime2](3) NOT NULL,
	[at] [time](2) NULL,
 CONSTRAINT [PK_TEST_TYPES] PRIMARY KEY CLUSTERED 
(
	[id] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY]
END
GO
CREATE TABLE [sales].[Orders](
	[OrderYear] [int] NOT NULL,
	[Amount] [decimal](18, 2) NULL
) ON [psYears]([OrderYear])
GO
CREATE NONCLUSTERED INDEX [IX_TEST_TYPES_stamp] ON [dbo].[TEST_TYPES]
(
	[stamp] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
GO
ALTER INDEX [IX_TEST_TYPES_stamp] ON [dbo].[TEST_TYPES] REBUILD WITH (ONLINE = OFF)
GO
ALTER INDEX ALL ON [dbo].[TEST_TYPES] REORGANIZE
GO
CREATE SYNONYM [dbo].[Types] FOR [dbo].[TEST_TYPES]
GO
EXEC sys.sp_bindrule @rulename=N'[dbo].[booleanRule]', @objname=N'[dbo].[TEST_TYPES].[myBooleanCol]' , @futureonly='futureonly'
GO
sp_bindrule booleanRule, 'TEST_TYPES.myBooleanCol'
GO
EXEC sp_bindefault zeroDefault, 'TEST_TYPES.zeroCol'
GO
GRANT SELECT ON [dbo].[TEST_TYPES] TO [public]
GO
GRANT SELECT ON dbo.TEST_TYPES TO public
GO
EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Types of every kind' , @level0type=N'SCHEMA',@level0name=N'dbo', @level1type=N'TABLE',@level1name=N'TEST_TYPES'
GO
CREATE PROCEDURE [dbo].[Counter] AS
BEGIN
	DECLARE @i int = 0
	SET @i += 1
	INSERT INTO [dbo].[TEST_TYPES] ([id], [stamp]) VALUES (@i, SYSDATETIME())
END
GO
DROP INDEX [IX_TEST_TYPES_stamp] ON [dbo].[TEST_TYPES] WITH ( ONLINE = OFF )
GO
CREATE NONCLUSTERED INDEX [IX_TEST_TYPES_stamp] ON [dbo].[TEST_TYPES] ([stamp] ASC)
GO
