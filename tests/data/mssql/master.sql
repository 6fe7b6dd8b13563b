SET ANSI_NULLS ON
GO
CREATE TYPE [dbo].[Phone] FROM [varchar](20) NULL
GO
CREATE TABLE [dbo].[Customers](
    [CustomerID] [int] IDENTITY(1,1) NOT NULL,
    [Name] [nvarchar](100) NOT NULL,
    [Phone] [dbo].[Phone] NULL,
    CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID] ASC)
)
GO
CREATE TABLE [dbo].[Orders](
    [OrderID] [int] IDENTITY(1,1) NOT NULL,
    [CustomerID] [int] NOT NULL,
    [Amount] [decimal](18, 2) NOT NULL,
    [Discount] [int] NOT NULL,
    [Status] [tinyint] NOT NULL,
    CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC),
    CONSTRAINT [FK_Orders_Customers] FOREIGN KEY ([CustomerID]) REFERENCES [dbo].[Customers] ([CustomerID])
)
GO
CREATE VIEW [dbo].[vCustomerOrders]
AS
SELECT c.[CustomerID], c.[Name], COUNT(o.[OrderID]) AS [Orders]
FROM [dbo].[Customers] c
LEFT OUTER JOIN [dbo].[Orders] o ON o.[CustomerID] = c.[CustomerID]
GROUP BY c.[CustomerID], c.[Name]
GO
CREATE PROCEDURE [dbo].[usp_AddOrder]
    @CustomerID int,
    @Amount decimal(18, 2) = 0,
    @OrderID int = NULL OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO [dbo].[Orders] ([CustomerID], [Amount], [Discount], [Status])
    VALUES (@CustomerID, @Amount, 0, 0);
    SET @OrderID = SCOPE_IDENTITY();
END
GO
CREATE FUNCTION [dbo].[fnOrderTotal] (@CustomerID int)
RETURNS decimal(18, 2)
AS
BEGIN
    RETURN (SELECT SUM([Amount]) FROM [dbo].[Orders] WHERE [CustomerID] = @CustomerID)
END
GO
CREATE TRIGGER [dbo].[trOrders_Check] ON [dbo].[Orders]
AFTER INSERT
AS
    IF EXISTS (SELECT 1 FROM inserted WHERE [Amount] < 0)
        ROLLBACK TRANSACTION
GO
