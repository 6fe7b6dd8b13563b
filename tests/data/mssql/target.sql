SET ANSI_NULLS ON
GO
SET QUOTED_IDENTIFIER ON
GO
CREATE TYPE [dbo].[Phone] FROM [varchar](20) NULL
GO
CREATE TABLE [dbo].[Customers](
    [CustomerID] [int] IDENTITY(1,1) NOT NULL,
    [Name] [nvarchar](50) NOT NULL,
    [Fax] [varchar](20) NULL,
    CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID] ASC)
)
GO
CREATE TABLE [dbo].[Orders](
    [OrderID] [int] IDENTITY(1,1) NOT NULL,
    [CustomerID] [int] NOT NULL,
    [Amount] [decimal](18, 2) NOT NULL,
    [Discount] [int] NOT NULL,
    [Status] [tinyint] NOT NULL,
    CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC)
)
GO
CREATE VIEW [dbo].[vCustomerOrders]
AS
SELECT c.[CustomerID], c.[Name]
FROM [dbo].[Customers] c
GO
CREATE PROCEDURE [dbo].[usp_AddOrder]
    @CustomerID int,
    @Amount decimal(18, 2)
AS
BEGIN
    INSERT INTO [dbo].[Orders] ([CustomerID], [Amount], [Discount], [Status])
    VALUES (@CustomerID, @Amount, 0, 0);
END
GO
CREATE PROCEDURE [dbo].[usp_Obsolete]
AS
    SELECT 1
GO
