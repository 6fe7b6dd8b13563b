// PostgreSQL migration scripts and the end states the server leaves of them,
// read by the script-only checks and replayed by psql in the live ones.
#pragma once

namespace testutil {

// The server binds a default's nextval to the sequence itself, and keeps a
// serial column's sequence under its first name; a dropped column takes the
// sequence it owns with it.
inline constexpr const char* kPGSequenceMovesScript =
    "CREATE SCHEMA other;\n"
    "CREATE SEQUENCE public.s;\n"
    "CREATE TABLE public.t (id integer DEFAULT nextval('public.s'::regclass) NOT NULL, b integer DEFAULT nextval('s'));\n"
    "ALTER SEQUENCE public.s RENAME TO s2;\n"
    "CREATE SEQUENCE public.q;\n"
    "CREATE TABLE public.z (id integer DEFAULT nextval('public.q'));\n"
    "ALTER SEQUENCE public.q SET SCHEMA other;\n"
    "CREATE SEQUENCE public.r;\n"
    "CREATE TABLE public.y (id integer DEFAULT nextval('r'::regclass));\n"
    "ALTER TABLE public.r SET SCHEMA other;\n"
    "ALTER TABLE other.r RENAME TO r2;\n"
    "CREATE TABLE public.u (id serial, x integer);\n"
    "ALTER TABLE public.u RENAME TO u2;\n"
    "ALTER TABLE public.u2 RENAME id TO ident;\n"
    "CREATE TABLE public.w (id integer NOT NULL);\n"
    "CREATE SEQUENCE public.w_id_seq AS integer;\n"
    "ALTER SEQUENCE public.w_id_seq OWNED BY public.w.id;\n"
    "ALTER TABLE ONLY public.w ALTER COLUMN id SET DEFAULT nextval('public.w_id_seq'::regclass);\n"
    "ALTER TABLE public.w SET SCHEMA other;\n"
    "CREATE TABLE public.v (id serial);\n"
    "ALTER TABLE public.v SET SCHEMA other;\n"
    "CREATE TABLE public.d (id integer NOT NULL, x integer);\n"
    "CREATE SEQUENCE public.ds AS integer;\n"
    "ALTER SEQUENCE public.ds OWNED BY public.d.x;\n"
    "ALTER TABLE public.d DROP COLUMN x;\n";

// What pg_dump writes of the database the script above leaves.
inline constexpr const char* kPGSequenceMovesEndState =
    "CREATE SCHEMA other;\n"
    "CREATE SEQUENCE public.s2;\n"
    "CREATE TABLE public.t (id integer DEFAULT nextval('public.s2'::regclass) NOT NULL, b integer DEFAULT nextval('public.s2'::regclass));\n"
    "CREATE SEQUENCE other.q;\n"
    "CREATE TABLE public.z (id integer DEFAULT nextval('other.q'::regclass));\n"
    "CREATE SEQUENCE other.r2;\n"
    "CREATE TABLE public.y (id integer DEFAULT nextval('other.r2'::regclass));\n"
    "CREATE SEQUENCE public.u_id_seq AS integer;\n"
    "CREATE TABLE public.u2 (ident integer DEFAULT nextval('public.u_id_seq'::regclass) NOT NULL, x integer);\n"
    "ALTER SEQUENCE public.u_id_seq OWNED BY public.u2.ident;\n"
    "CREATE TABLE other.w (id serial);\n"
    "CREATE TABLE other.v (id serial);\n"
    "CREATE TABLE public.d (id integer NOT NULL);\n";

// Function bodies as old pg_dump wrote them: in quotes, with backslash escapes
// and line breaks, under standard_conforming_strings = off.
inline constexpr const char* kPGQuotedBodiesScript =
    "SET standard_conforming_strings = off;\n"
    "CREATE FUNCTION public.f(text) RETURNS text\n"
    "    AS '\n"
    "BEGIN\n"
    "  -- a tab:\\t, a quote: \\' and a backslash: \\\\ and an octal \\101\n"
    "  RETURN $1 || \\'it\\'\\'s\\' || ''\\\\n'' || E\\'x\\\\\\\\y\\';\n"
    "END;'\n"
    "    LANGUAGE plpgsql;\n"
    "CREATE FUNCTION public.g(integer) RETURNS integer\n"
    "    AS 'SELECT $1 + 1'\n"
    "    LANGUAGE sql;\n"
    "SET standard_conforming_strings = on;\n";

// The same functions as the server keeps them.
inline constexpr const char* kPGQuotedBodiesEndState =
    "CREATE FUNCTION public.f(text) RETURNS text\n"
    "    AS $$\n"
    "BEGIN\n"
    "  -- a tab:\t, a quote: ' and a backslash: \\ and an octal A\n"
    "  RETURN $1 || 'it''s' || '\\n' || E'x\\\\y';\n"
    "END;$$\n"
    "    LANGUAGE plpgsql;\n"
    "CREATE FUNCTION public.g(integer) RETURNS integer\n"
    "    AS $$SELECT $1 + 1$$\n"
    "    LANGUAGE sql;\n";

}  // namespace testutil
