// PostgreSQL migration-style scripts against a real PostgreSQL 15 server:
// a script that renames, moves, drops and makes again its tables, renames
// their columns (old and new among them), constraints, indexes, sequences
// (their defaults following) and views, changes a partitioned
// table's columns or writes its literals without standard_conforming_strings
// equals the database psql builds from it, both ways round, and a database
// built from a plain script of its end state needs no update.
#include <gtest/gtest.h>

#include <string>

#include "PostgresMigrationScripts.h"
#include "ScenarioRunner.h"
#include "SorvaneRun.h"
#include "postgres_harness.h"

namespace {

class PostgresMigrations : public testutil::PostgresScenarioTest {
 protected:
  PostgresMigrations() : PostgresScenarioTest("sorvane-pgmigrations", testutil::kPostgresScripts) {}
};

TEST_F(PostgresMigrations, ScriptEqualsTheDatabasePsqlBuildsFromIt) {
  const testutil::TScenario cases[] = {
      {.Name = "renames, a schema move, a table dropped and made again",
       .Master = "CREATE SCHEMA archive;\n"
                 "CREATE TABLE public.ledger (id integer NOT NULL, memo text, CONSTRAINT ledger_pkey PRIMARY KEY (id));\n"
                 "CREATE INDEX ledger_memo ON public.ledger (memo);\n"
                 "CREATE TABLE public.c (id integer NOT NULL, l integer,\n"
                 "  CONSTRAINT c_l FOREIGN KEY (l) REFERENCES public.ledger (id), CONSTRAINT ck1 CHECK (id > 0));\n"
                 "ALTER TABLE public.ledger RENAME TO journal;\n"
                 "ALTER TABLE public.c RENAME CONSTRAINT ck1 TO ck2;\n"
                 "ALTER INDEX public.ledger_memo RENAME TO journal_memo;\n"
                 "CREATE TABLE public.old (id integer);\n"
                 "ALTER TABLE public.old SET SCHEMA archive;\n"
                 "CREATE TABLE public.t (id integer NOT NULL, a text);\n"
                 "ALTER TABLE public.t RENAME TO t_old;\n"
                 "CREATE TABLE public.t (id integer NOT NULL, b text);\n"
                 "DROP TABLE public.t;\n"
                 "ALTER TABLE public.t_old RENAME TO t;\n"
                 "CREATE SEQUENCE public.s1;\n"
                 "ALTER SEQUENCE public.s1 RENAME TO s2;\n"
                 "CREATE VIEW public.v1 AS SELECT id FROM public.t;\n"
                 "ALTER VIEW public.v1 RENAME TO v2;\n",
       .Target = "CREATE SCHEMA archive;\n"
                 "CREATE TABLE public.journal (id integer NOT NULL, memo text, CONSTRAINT ledger_pkey PRIMARY KEY (id));\n"
                 "CREATE INDEX journal_memo ON public.journal (memo);\n"
                 "CREATE TABLE public.c (id integer NOT NULL, l integer,\n"
                 "  CONSTRAINT c_l FOREIGN KEY (l) REFERENCES public.journal (id), CONSTRAINT ck2 CHECK (id > 0));\n"
                 "CREATE TABLE archive.old (id integer);\n"
                 "CREATE TABLE public.t (id integer NOT NULL, a text);\n"
                 "CREATE SEQUENCE public.s2;\n"
                 "CREATE VIEW public.v2 AS SELECT id FROM public.t;\n",
       .Update = ""},
      {.Name = "a partitioned table's columns and backslash literals",
       .Master = "CREATE TABLE public.m (id integer NOT NULL, at date NOT NULL, legacy text) PARTITION BY RANGE (at);\n"
                 "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                 "ALTER TABLE public.m ADD COLUMN note varchar(10);\n"
                 "ALTER TABLE public.m RENAME COLUMN note TO memo;\n"
                 "ALTER TABLE public.m DROP COLUMN legacy;\n"
                 "SET standard_conforming_strings = off;\n"
                 "COMMENT ON TABLE public.m IS 'x\\'; ALTER TABLE public.m DROP COLUMN memo; --';\n"
                 "SET standard_conforming_strings = on;\n",
       .Target = "CREATE TABLE public.m (id integer NOT NULL, at date NOT NULL, memo varchar(10)) PARTITION BY RANGE (at);\n"
                 "CREATE TABLE public.m_2024 PARTITION OF public.m FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
                 "COMMENT ON TABLE public.m IS 'x''; ALTER TABLE public.m DROP COLUMN memo; --';\n",
       .Update = ""},
      {.Name = "columns named old and new; sequences renamed and moved, with the defaults that draw from them, and one dropped with its column",
       .Master = std::string(testutil::kPGSequenceMovesScript) +
                 "CREATE TABLE public.o (id integer, old integer, new integer, a integer, b integer);\n"
                 "ALTER TABLE public.o DROP COLUMN old;\n"
                 "ALTER TABLE public.o DROP new;\n"
                 "ALTER TABLE public.o RENAME COLUMN a TO old;\n"
                 "ALTER TABLE public.o RENAME b TO new;\n",
       .Target = std::string(testutil::kPGSequenceMovesEndState) +
                 "CREATE TABLE public.o (id integer, old integer, new integer);\n",
       .Update = ""},
  };
  int n = 0;
  for (const testutil::TScenario& c : cases) scenarios.Live(c, ++n);
  // Function bodies as old pg_dump wrote them: in quotes, with backslash
  // escapes and line breaks.
  scenarios.Live({.Name = "function bodies in quotes with backslash escapes",
                  .Master = testutil::kPGQuotedBodiesScript,
                  .Target = testutil::kPGQuotedBodiesEndState,
                  .Update = ""},
                 11);
}

// Defaults written otherwise than the server writes them back: names in
// double quotes that need none, a number with trailing zeros, an empty bytea.
TEST_F(PostgresMigrations, DefaultsInAnotherSpellingAreNoDifference) {
  scenarios.Live({.Name = "quoted names, a number and an empty bytea",
                  .Master = "CREATE SEQUENCE public.s;\n"
                            "CREATE TABLE public.d (id integer DEFAULT \"nextval\"('\"public\".\"s\"'::\"regclass\") NOT NULL,\n"
                            "  f double precision DEFAULT '0.0000', r real DEFAULT '1.50', b bytea DEFAULT '');\n",
                  .Target = "CREATE SEQUENCE public.s;\n"
                            "CREATE TABLE public.d (id integer DEFAULT nextval('public.s'::regclass) NOT NULL,\n"
                            "  f double precision DEFAULT 0, r real DEFAULT 1.5, b bytea DEFAULT '\\x'::bytea);\n",
                  .Update = ""},
                 10);
}

}  // namespace
