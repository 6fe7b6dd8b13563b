--
-- PostgreSQL database dump
--

\restrict B7Z61wl1d6HZQCgbshPWWYXKmHA2ejkOYlRtxAgrSkf2IqNykTftusfNiz5Hvpu

-- Dumped from database version 15.18 (Debian 15.18-0+deb12u1)
-- Dumped by pg_dump version 15.18 (Debian 15.18-0+deb12u1)

SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

--
-- Name: SCHEMA "public"; Type: COMMENT; Schema: -; Owner: pg_database_owner
--

COMMENT ON SCHEMA "public" IS 'standard public schema';


--
-- Name: mood; Type: TYPE; Schema: public; Owner: postgres
--

CREATE TYPE "public"."mood" AS ENUM (
    'low',
    'high'
);


ALTER TYPE "public"."mood" OWNER TO "postgres";

--
-- Name: s; Type: SEQUENCE; Schema: public; Owner: postgres
--

CREATE SEQUENCE "public"."s"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER TABLE "public"."s" OWNER TO "postgres";

SET default_tablespace = '';

SET default_table_access_method = "heap";

--
-- Name: items; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE "public"."items" (
    "id" integer NOT NULL,
    "code" integer DEFAULT "nextval"('"public"."s"'::"regclass") NOT NULL,
    "name" character varying(20) DEFAULT 'x'::character varying NOT NULL,
    "note" "text",
    "amount" numeric(12,2) DEFAULT 0,
    "total" numeric,
    "level" "public"."mood" DEFAULT 'low'::"public"."mood",
    "made" timestamp without time zone DEFAULT "now"(),
    "seen" timestamp with time zone,
    "day" "date" DEFAULT CURRENT_DATE,
    "flag" boolean DEFAULT false,
    "who" "text" DEFAULT CURRENT_USER,
    "data" "bytea",
    "tags" "text"[],
    "select" integer,
    "key" character varying(10),
    CONSTRAINT "items_amount_check" CHECK (("amount" >= (0)::numeric))
);


ALTER TABLE "public"."items" OWNER TO "postgres";

--
-- Name: items_id_seq; Type: SEQUENCE; Schema: public; Owner: postgres
--

CREATE SEQUENCE "public"."items_id_seq"
    AS integer
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER TABLE "public"."items_id_seq" OWNER TO "postgres";

--
-- Name: items_id_seq; Type: SEQUENCE OWNED BY; Schema: public; Owner: postgres
--

ALTER SEQUENCE "public"."items_id_seq" OWNED BY "public"."items"."id";


--
-- Name: lines; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE "public"."lines" (
    "id" bigint NOT NULL,
    "item_id" integer NOT NULL,
    "price" "money",
    "u" "uuid",
    "j" "jsonb",
    "ip" "inet"
);


ALTER TABLE "public"."lines" OWNER TO "postgres";

--
-- Name: lines_id_seq; Type: SEQUENCE; Schema: public; Owner: postgres
--

CREATE SEQUENCE "public"."lines_id_seq"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER TABLE "public"."lines_id_seq" OWNER TO "postgres";

--
-- Name: lines_id_seq; Type: SEQUENCE OWNED BY; Schema: public; Owner: postgres
--

ALTER SEQUENCE "public"."lines_id_seq" OWNED BY "public"."lines"."id";


--
-- Name: items id; Type: DEFAULT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY "public"."items" ALTER COLUMN "id" SET DEFAULT "nextval"('"public"."items_id_seq"'::"regclass");


--
-- Name: lines id; Type: DEFAULT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY "public"."lines" ALTER COLUMN "id" SET DEFAULT "nextval"('"public"."lines_id_seq"'::"regclass");


--
-- Name: items items_pkey; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY "public"."items"
    ADD CONSTRAINT "items_pkey" PRIMARY KEY ("id");


--
-- Name: lines lines_pkey; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY "public"."lines"
    ADD CONSTRAINT "lines_pkey" PRIMARY KEY ("id");


--
-- Name: items_name; Type: INDEX; Schema: public; Owner: postgres
--

CREATE INDEX "items_name" ON "public"."items" USING "btree" ("name");


--
-- Name: lines_item; Type: INDEX; Schema: public; Owner: postgres
--

CREATE UNIQUE INDEX "lines_item" ON "public"."lines" USING "btree" ("item_id", "u");


--
-- Name: lines lines_item_id_fkey; Type: FK CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY "public"."lines"
    ADD CONSTRAINT "lines_item_id_fkey" FOREIGN KEY ("item_id") REFERENCES "public"."items"("id") ON DELETE CASCADE;


--
-- PostgreSQL database dump complete
--

\unrestrict B7Z61wl1d6HZQCgbshPWWYXKmHA2ejkOYlRtxAgrSkf2IqNykTftusfNiz5Hvpu

