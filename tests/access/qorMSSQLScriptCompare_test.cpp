// MS SQL Server scripts end to end: two scripts read by the MS SQL Server
// parser, compared, and the update script written in T-SQL; the server
// cannot run here, so the update script is checked as text, and a script
// compared with itself gives nothing to do.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qorCompareFixture.h"
#include "parsers/mssql/qorMSSQLParser.h"

namespace qor {
namespace {

// Reads two T-SQL scripts into the fixture's two models, runs the comparison passes and checks the
// whole update script they produce, character for character. Read parses and links one script and
// turns each parser message into a test failure, so a misread script is not mistaken for a schema
// difference. M() takes the schema to arrive at and Tg() the one to be changed; both must be
// filled before ComparePasses is called, since its text leads from the second to the first.
class MSSQLScriptCompare : public CompareFixture {
 protected:
  MSSQLScriptCompare() { Wire(TDatabaseType::dbMSSQL); }

  // Reads the script into the model as the script extractor's parser does.
  void Read(TCustomObjs& aModel, const std::string& aScript) {
    TMSSQLParser parser;
    parser.SetScriptFileName("script.sql");
    // The callback ignores errors because the loop at the end of this method reports what the
    // message manager has collected.
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.LoadScriptBytes(aScript);
    parser.SetObjs(&aModel);
    parser.ParseText();
    parser.Link_Depend();
    // Runs after both parsing and linking, so messages from either step are seen. ADD_FAILURE does
    // not end the test, so one run lists all the messages and still shows the comparison result.
    for (const auto& m : parser.MsgManager()->Messages()) ADD_FAILURE() << m->Msg << " line " << m->PosY;
  }
};

// The schema to be changed: against kMaster, Name is 50 wide instead of 100, Fax is extra, and
// Created and the whole Orders table are absent.
const char* const kTarget =
    "SET ANSI_NULLS ON\r\nGO\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n"
    "CREATE TABLE [dbo].[Customers](\r\n"
    "\t[CustomerID] [int] IDENTITY(1,1) NOT NULL,\r\n"
    "\t[Name] [nvarchar](50) NOT NULL,\r\n"
    "\t[Fax] [varchar](20) NULL,\r\n"
    " CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID] ASC) ON [PRIMARY]\r\n"
    ") ON [PRIMARY]\r\n"
    "GO\r\n";

const char* const kMaster =
    "SET ANSI_NULLS ON\r\nGO\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n"
    "CREATE TABLE [dbo].[Customers](\r\n"
    "\t[CustomerID] [int] IDENTITY(1,1) NOT NULL,\r\n"
    "\t[Name] [nvarchar](100) NOT NULL,\r\n"
    "\t[Created] [datetime] NOT NULL CONSTRAINT [DF_Customers_Created] DEFAULT (getdate()),\r\n"
    " CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID] ASC) ON [PRIMARY]\r\n"
    ") ON [PRIMARY]\r\n"
    "GO\r\n"
    "CREATE TABLE [dbo].[Orders](\r\n"
    "\t[OrderID] [int] IDENTITY(1,1) NOT NULL,\r\n"
    "\t[CustomerID] [int] NOT NULL,\r\n"
    "\t[Amount] [decimal](18, 2) NOT NULL,\r\n"
    " CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC) ON [PRIMARY]\r\n"
    ") ON [PRIMARY]\r\n"
    "GO\r\n"
    "CREATE NONCLUSTERED INDEX [IX_Orders_Customer] ON [dbo].[Orders] ([CustomerID] ASC) INCLUDE ([Amount])\r\n"
    "GO\r\n"
    "ALTER TABLE [dbo].[Orders]  WITH CHECK ADD  CONSTRAINT [FK_Orders_Customers] FOREIGN KEY([CustomerID])\r\n"
    "REFERENCES [dbo].[Customers] ([CustomerID])\r\n"
    "GO\r\n"
    "ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [FK_Orders_Customers]\r\n"
    "GO\r\n"
    "ALTER TABLE [dbo].[Orders]  WITH CHECK ADD  CONSTRAINT [CK_Orders_Amount] CHECK  (([Amount]>=(0)))\r\n"
    "GO\r\n";

TEST_F(MSSQLScriptCompare, UpdateScriptFromTwoScripts) {
  Read(M(), kMaster);
  Read(Tg(), kTarget);
  // The order matters: ORDERS is created bare, and its index, primary key, foreign key and check
  // follow as separate passes, so the table exists before anything refers to it. Identifiers come
  // out in upper case without brackets, while the expressions getdate() and [Amount]>=(0) keep
  // their spelling; the check only loses its outer parentheses.
  EXPECT_EQ(ComparePasses(),
            "/* Create Table... */\r\n"
            "CREATE TABLE DBO.ORDERS(ORDERID INTEGER IDENTITY (1, 1) NOT NULL,\r\n"
            "CUSTOMERID INTEGER NOT NULL,\r\n"
            "AMOUNT DECIMAL(18,2) NOT NULL)\r\n"
            "GO\r\n\r\n\r\n\r\n"
            "ALTER TABLE DBO.CUSTOMERS ADD CREATED DATETIME NOT NULL CONSTRAINT DF_CUSTOMERS_CREATED DEFAULT "
            "(getdate())\r\n"
            "GO\r\n\r\n"
            "ALTER TABLE DBO.CUSTOMERS ALTER COLUMN NAME NVARCHAR(100) NOT NULL\r\n"
            "GO\r\n\r\n"
            "/* Drop table-fields... */\r\n"
            "ALTER TABLE DBO.CUSTOMERS DROP COLUMN FAX\r\n"
            "GO\r\n\r\n\r\n"
            "/* Create index... */\r\n"
            "CREATE INDEX IX_ORDERS_CUSTOMER ON DBO.ORDERS(CUSTOMERID)\r\n"
            "  INCLUDE (AMOUNT)\r\n"
            "GO\r\n\r\n\r\n"
            "/* Create Primary Key... */\r\n"
            "ALTER TABLE DBO.ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ORDERID)\r\n"
            "GO\r\n\r\n"
            "/* Create Foreign Key... */\r\n"
            "ALTER TABLE DBO.ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMERS FOREIGN KEY (CUSTOMERID) REFERENCES "
            "DBO.CUSTOMERS (CUSTOMERID)\r\n"
            "GO\r\n\r\n"
            "/* Create Check... */\r\n"
            "ALTER TABLE DBO.ORDERS ADD CONSTRAINT CK_ORDERS_AMOUNT CHECK([Amount]>=(0))\r\n"
            "GO\r\n\r\n");
}

// Uses kMaster because it has the wider range of objects: a default, an index with an included
// column, a foreign key and a check must all compare as equal.
TEST_F(MSSQLScriptCompare, ScriptComparedWithItselfGivesNothing) {
  Read(M(), kMaster);
  Read(Tg(), kMaster);
  EXPECT_EQ(ComparePasses(), "");
}

}  // namespace
}  // namespace qor
