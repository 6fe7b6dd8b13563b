--
-- PostgreSQL database dump
--

\restrict H9hSiYxFB8ULBW0drBwartrQ4esPXczzmVdZIpOKkd7Yd5sl00qlfyMw6gGVUzT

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
-- Name: sales; Type: SCHEMA; Schema: -; Owner: postgres
--

CREATE SCHEMA sales;


ALTER SCHEMA sales OWNER TO postgres;

--
-- Name: pgcrypto; Type: EXTENSION; Schema: -; Owner: -
--

CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;


--
-- Name: EXTENSION pgcrypto; Type: COMMENT; Schema: -; Owner: 
--

COMMENT ON EXTENSION pgcrypto IS 'cryptographic functions';


--
-- Name: address; Type: TYPE; Schema: public; Owner: postgres
--

CREATE TYPE public.address AS (
	street text,
	city text,
	zip character varying(10)
);


ALTER TYPE public.address OWNER TO postgres;

--
-- Name: email_address; Type: DOMAIN; Schema: public; Owner: postgres
--

CREATE DOMAIN public.email_address AS text
	CONSTRAINT email_address_check CHECK ((VALUE ~ '@'::text));


ALTER DOMAIN public.email_address OWNER TO postgres;

--
-- Name: mood; Type: TYPE; Schema: public; Owner: postgres
--

CREATE TYPE public.mood AS ENUM (
    'sad',
    'ok',
    'happy'
);


ALTER TYPE public.mood OWNER TO postgres;

--
-- Name: positive_int; Type: DOMAIN; Schema: public; Owner: postgres
--

CREATE DOMAIN public.positive_int AS integer
	CONSTRAINT positive_int_check CHECK ((VALUE > 0));


ALTER DOMAIN public.positive_int OWNER TO postgres;

--
-- Name: priority; Type: TYPE; Schema: public; Owner: postgres
--

CREATE TYPE public.priority AS ENUM (
    'low',
    'normal',
    'high'
);


ALTER TYPE public.priority OWNER TO postgres;

--
-- Name: close_ticket(integer); Type: PROCEDURE; Schema: public; Owner: postgres
--

CREATE PROCEDURE public.close_ticket(IN p_id integer)
    LANGUAGE plpgsql
    AS $$
BEGIN
  DELETE FROM public.tickets WHERE id = p_id;
END $$;


ALTER PROCEDURE public.close_ticket(IN p_id integer) OWNER TO postgres;

--
-- Name: customer_count(); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.customer_count() RETURNS bigint
    LANGUAGE sql STABLE
    AS $$ SELECT count(*) FROM public.customers $$;


ALTER FUNCTION public.customer_count() OWNER TO postgres;

--
-- Name: log_ticket(); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.log_ticket() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    INSERT INTO public.ticket_log (ticket_id, action) VALUES (OLD.id, 'delete');
    RETURN OLD;
  END IF;
  INSERT INTO public.ticket_log (ticket_id, action) VALUES (NEW.id, lower(TG_OP));
  RETURN NEW;
END $$;


ALTER FUNCTION public.log_ticket() OWNER TO postgres;

SET default_tablespace = '';

SET default_table_access_method = heap;

--
-- Name: tickets; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE public.tickets (
    id integer NOT NULL,
    customer_id integer,
    prio public.priority DEFAULT 'normal'::public.priority NOT NULL,
    contact public.email_address,
    shipping public.address,
    opened timestamp with time zone DEFAULT now()
);


ALTER TABLE public.tickets OWNER TO postgres;

--
-- Name: open_tickets(integer); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.open_tickets(p_customer integer) RETURNS SETOF public.tickets
    LANGUAGE plpgsql
    AS $$
BEGIN
  RETURN QUERY SELECT * FROM public.tickets WHERE customer_id = p_customer;
END $$;


ALTER FUNCTION public.open_tickets(p_customer integer) OWNER TO postgres;

--
-- Name: sum_sq_state(numeric, numeric); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.sum_sq_state(numeric, numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE
    AS $_$ SELECT $1 + $2 * $2 $_$;


ALTER FUNCTION public.sum_sq_state(numeric, numeric) OWNER TO postgres;

--
-- Name: ticket_label(integer); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.ticket_label(t_id integer) RETURNS text
    LANGUAGE sql IMMUTABLE
    AS $_$ SELECT 'T-' || $1::text $_$;


ALTER FUNCTION public.ticket_label(t_id integer) OWNER TO postgres;

--
-- Name: FUNCTION ticket_label(t_id integer); Type: COMMENT; Schema: public; Owner: postgres
--

COMMENT ON FUNCTION public.ticket_label(t_id integer) IS 'The label shown for a ticket';


--
-- Name: ticket_summary(integer); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.ticket_summary(p_id integer, OUT label text, OUT prio public.priority) RETURNS record
    LANGUAGE plpgsql
    AS $$
BEGIN
  SELECT public.ticket_label(t.id), t.prio INTO label, prio FROM public.tickets t WHERE t.id = p_id;
END $$;


ALTER FUNCTION public.ticket_summary(p_id integer, OUT label text, OUT prio public.priority) OWNER TO postgres;

--
-- Name: touch(); Type: FUNCTION; Schema: public; Owner: postgres
--

CREATE FUNCTION public.touch() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
  NEW.created := now(); -- keep ; inside
  RETURN NEW;
END $$;


ALTER FUNCTION public.touch() OWNER TO postgres;

--
-- Name: sum_sq(numeric); Type: AGGREGATE; Schema: public; Owner: postgres
--

CREATE AGGREGATE public.sum_sq(numeric) (
    SFUNC = public.sum_sq_state,
    STYPE = numeric,
    INITCOND = '0'
);


ALTER AGGREGATE public.sum_sq(numeric) OWNER TO postgres;

--
-- Name: customers; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE public.customers (
    id integer NOT NULL,
    name character varying(40) NOT NULL,
    email text,
    "CamelCase" integer DEFAULT 0,
    mood public.mood DEFAULT 'ok'::public.mood,
    created timestamp with time zone DEFAULT now(),
    balance numeric(12,2) DEFAULT 0 NOT NULL,
    tags text[],
    matrix integer[],
    photo bytea,
    active boolean DEFAULT true,
    born date,
    notes character varying(200) DEFAULT ''::character varying
);


ALTER TABLE public.customers OWNER TO postgres;

--
-- Name: TABLE customers; Type: COMMENT; Schema: public; Owner: postgres
--

COMMENT ON TABLE public.customers IS 'Our customers';


--
-- Name: active_customers; Type: VIEW; Schema: public; Owner: postgres
--

CREATE VIEW public.active_customers AS
 SELECT customers.id,
    customers.name,
    customers.email
   FROM public.customers
  WHERE (customers.active AND (customers.email IS NOT NULL));


ALTER TABLE public.active_customers OWNER TO postgres;

--
-- Name: customers_id_seq; Type: SEQUENCE; Schema: public; Owner: postgres
--

CREATE SEQUENCE public.customers_id_seq
    AS integer
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER TABLE public.customers_id_seq OWNER TO postgres;

--
-- Name: customers_id_seq; Type: SEQUENCE OWNED BY; Schema: public; Owner: postgres
--

ALTER SEQUENCE public.customers_id_seq OWNED BY public.customers.id;


--
-- Name: invoice_no; Type: SEQUENCE; Schema: public; Owner: postgres
--

CREATE SEQUENCE public.invoice_no
    START WITH 1000
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER TABLE public.invoice_no OWNER TO postgres;

--
-- Name: measurements; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE public.measurements (
    city_id integer NOT NULL,
    logdate date NOT NULL,
    peaktemp integer
)
PARTITION BY RANGE (logdate);


ALTER TABLE public.measurements OWNER TO postgres;

--
-- Name: measurements_2024; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE public.measurements_2024 (
    city_id integer NOT NULL,
    logdate date NOT NULL,
    peaktemp integer
);


ALTER TABLE public.measurements_2024 OWNER TO postgres;

--
-- Name: products; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE public.products (
    id bigint NOT NULL,
    code character(8) NOT NULL,
    title text NOT NULL,
    price numeric(10,2),
    stock public.positive_int,
    weight double precision,
    ratio real,
    at_time time without time zone,
    CONSTRAINT products_price_check CHECK ((price >= (0)::numeric))
);


ALTER TABLE public.products OWNER TO postgres;

--
-- Name: products_id_seq; Type: SEQUENCE; Schema: public; Owner: postgres
--

ALTER TABLE public.products ALTER COLUMN id ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public.products_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: ticket_log; Type: TABLE; Schema: public; Owner: postgres
--

CREATE TABLE public.ticket_log (
    ticket_id integer,
    action text,
    at timestamp with time zone DEFAULT now()
);


ALTER TABLE public.ticket_log OWNER TO postgres;

--
-- Name: ticket_seq; Type: SEQUENCE; Schema: public; Owner: postgres
--

CREATE SEQUENCE public.ticket_seq
    START WITH 100
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER TABLE public.ticket_seq OWNER TO postgres;

--
-- Name: ticket_seq; Type: SEQUENCE OWNED BY; Schema: public; Owner: postgres
--

ALTER SEQUENCE public.ticket_seq OWNED BY public.tickets.id;


--
-- Name: order_lines; Type: TABLE; Schema: sales; Owner: postgres
--

CREATE TABLE sales.order_lines (
    order_id integer NOT NULL,
    line_no smallint NOT NULL,
    product_id bigint,
    qty integer DEFAULT 1 NOT NULL,
    CONSTRAINT qty_positive CHECK ((qty > 0))
);


ALTER TABLE sales.order_lines OWNER TO postgres;

--
-- Name: order_totals; Type: VIEW; Schema: sales; Owner: postgres
--

CREATE VIEW sales.order_totals AS
SELECT
    NULL::integer AS id,
    NULL::character varying(40) AS name,
    NULL::bigint AS lines,
    NULL::bigint AS qty,
    NULL::text AS size;


ALTER TABLE sales.order_totals OWNER TO postgres;

--
-- Name: orders; Type: TABLE; Schema: sales; Owner: postgres
--

CREATE TABLE sales.orders (
    id integer NOT NULL,
    customer_id integer NOT NULL,
    ordered timestamp without time zone DEFAULT CURRENT_TIMESTAMP NOT NULL,
    total numeric(12,2),
    invoice integer DEFAULT nextval('public.invoice_no'::regclass)
);


ALTER TABLE sales.orders OWNER TO postgres;

--
-- Name: orders_id_seq; Type: SEQUENCE; Schema: sales; Owner: postgres
--

ALTER TABLE sales.orders ALTER COLUMN id ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME sales.orders_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: measurements_2024; Type: TABLE ATTACH; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.measurements ATTACH PARTITION public.measurements_2024 FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');


--
-- Name: customers id; Type: DEFAULT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.customers ALTER COLUMN id SET DEFAULT nextval('public.customers_id_seq'::regclass);


--
-- Name: tickets id; Type: DEFAULT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.tickets ALTER COLUMN id SET DEFAULT nextval('public.ticket_seq'::regclass);


--
-- Data for Name: customers; Type: TABLE DATA; Schema: public; Owner: postgres
--

COPY public.customers (id, name, email, "CamelCase", mood, created, balance, tags, matrix, photo, active, born, notes) FROM stdin;
1	Ann	ann@example.com	0	ok	2026-12-12 07:39:09.334641+00	0.00	\N	\N	\N	t	\N	
2	Bob	\N	0	ok	2026-12-12 07:39:09.334641+00	0.00	\N	\N	\N	t	\N	
\.


--
-- Data for Name: measurements_2024; Type: TABLE DATA; Schema: public; Owner: postgres
--

COPY public.measurements_2024 (city_id, logdate, peaktemp) FROM stdin;
\.


--
-- Data for Name: products; Type: TABLE DATA; Schema: public; Owner: postgres
--

COPY public.products (id, code, title, price, stock, weight, ratio, at_time) FROM stdin;
\.


--
-- Data for Name: ticket_log; Type: TABLE DATA; Schema: public; Owner: postgres
--

COPY public.ticket_log (ticket_id, action, at) FROM stdin;
\.


--
-- Data for Name: tickets; Type: TABLE DATA; Schema: public; Owner: postgres
--

COPY public.tickets (id, customer_id, prio, contact, shipping, opened) FROM stdin;
\.


--
-- Data for Name: order_lines; Type: TABLE DATA; Schema: sales; Owner: postgres
--

COPY sales.order_lines (order_id, line_no, product_id, qty) FROM stdin;
\.


--
-- Data for Name: orders; Type: TABLE DATA; Schema: sales; Owner: postgres
--

COPY sales.orders (id, customer_id, ordered, total, invoice) FROM stdin;
\.


--
-- Name: customers_id_seq; Type: SEQUENCE SET; Schema: public; Owner: postgres
--

SELECT pg_catalog.setval('public.customers_id_seq', 2, true);


--
-- Name: invoice_no; Type: SEQUENCE SET; Schema: public; Owner: postgres
--

SELECT pg_catalog.setval('public.invoice_no', 1000, false);


--
-- Name: products_id_seq; Type: SEQUENCE SET; Schema: public; Owner: postgres
--

SELECT pg_catalog.setval('public.products_id_seq', 1, false);


--
-- Name: ticket_seq; Type: SEQUENCE SET; Schema: public; Owner: postgres
--

SELECT pg_catalog.setval('public.ticket_seq', 100, false);


--
-- Name: orders_id_seq; Type: SEQUENCE SET; Schema: sales; Owner: postgres
--

SELECT pg_catalog.setval('sales.orders_id_seq', 1, false);


--
-- Name: customers customers_email_key; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.customers
    ADD CONSTRAINT customers_email_key UNIQUE (email);


--
-- Name: customers customers_pkey; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.customers
    ADD CONSTRAINT customers_pkey PRIMARY KEY (id);


--
-- Name: products products_code_key; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.products
    ADD CONSTRAINT products_code_key UNIQUE (code);


--
-- Name: products products_pkey; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.products
    ADD CONSTRAINT products_pkey PRIMARY KEY (id);


--
-- Name: tickets tickets_pkey; Type: CONSTRAINT; Schema: public; Owner: postgres
--

ALTER TABLE ONLY public.tickets
    ADD CONSTRAINT tickets_pkey PRIMARY KEY (id);


--
-- Name: order_lines order_lines_pk; Type: CONSTRAINT; Schema: sales; Owner: postgres
--

ALTER TABLE ONLY sales.order_lines
    ADD CONSTRAINT order_lines_pk PRIMARY KEY (order_id, line_no);


--
-- Name: orders orders_pkey; Type: CONSTRAINT; Schema: sales; Owner: postgres
--

ALTER TABLE ONLY sales.orders
    ADD CONSTRAINT orders_pkey PRIMARY KEY (id);


--
-- Name: customers_lower_email_idx; Type: INDEX; Schema: public; Owner: postgres
--

CREATE INDEX customers_lower_email_idx ON public.customers USING btree (lower(email));


--
-- Name: customers_name_idx; Type: INDEX; Schema: public; Owner: postgres
--

CREATE INDEX customers_name_idx ON public.customers USING btree (name);


--
-- Name: customers_tags_idx; Type: INDEX; Schema: public; Owner: postgres
--

CREATE INDEX customers_tags_idx ON public.customers USING gin (tags);


--
-- Name: products_title_idx; Type: INDEX; Schema: public; Owner: postgres
--

CREATE UNIQUE INDEX products_title_idx ON public.products USING btree (title DESC) WHERE (price > (0)::numeric);


--
-- Name: order_lines_brin; Type: INDEX; Schema: sales; Owner: postgres
--

CREATE INDEX order_lines_brin ON sales.order_lines USING brin (order_id);


--
-- Name: orders_customer_idx; Type: INDEX; Schema: sales; Owner: postgres
--

CREATE INDEX orders_customer_idx ON sales.orders USING hash (customer_id);


--
-- Name: tickets tickets_keep_high; Type: RULE; Schema: public; Owner: postgres
--

CREATE RULE tickets_keep_high AS
    ON DELETE TO public.tickets
   WHERE (old.prio = 'high'::public.priority) DO INSTEAD NOTHING;


--
-- Name: order_totals _RETURN; Type: RULE; Schema: sales; Owner: postgres
--

CREATE OR REPLACE VIEW sales.order_totals AS
 SELECT o.id,
    c.name,
    count(l.line_no) AS lines,
    sum(l.qty) AS qty,
        CASE
            WHEN (o.total > (100)::numeric) THEN 'big'::text
            ELSE 'small'::text
        END AS size
   FROM ((sales.orders o
     JOIN public.customers c ON ((c.id = o.customer_id)))
     LEFT JOIN sales.order_lines l ON ((l.order_id = o.id)))
  WHERE ((c.email ~~ '%@%'::text) AND (o.ordered > (now() - '1 year'::interval)))
  GROUP BY o.id, c.name;


--
-- Name: customers customers_touch; Type: TRIGGER; Schema: public; Owner: postgres
--

CREATE TRIGGER customers_touch BEFORE UPDATE ON public.customers FOR EACH ROW EXECUTE FUNCTION public.touch();


--
-- Name: tickets tickets_log; Type: TRIGGER; Schema: public; Owner: postgres
--

CREATE TRIGGER tickets_log AFTER INSERT OR DELETE OR UPDATE OF prio ON public.tickets FOR EACH ROW EXECUTE FUNCTION public.log_ticket();


--
-- Name: order_lines order_lines_order_fk; Type: FK CONSTRAINT; Schema: sales; Owner: postgres
--

ALTER TABLE ONLY sales.order_lines
    ADD CONSTRAINT order_lines_order_fk FOREIGN KEY (order_id) REFERENCES sales.orders(id) DEFERRABLE INITIALLY DEFERRED;


--
-- Name: order_lines order_lines_product_id_fkey; Type: FK CONSTRAINT; Schema: sales; Owner: postgres
--

ALTER TABLE ONLY sales.order_lines
    ADD CONSTRAINT order_lines_product_id_fkey FOREIGN KEY (product_id) REFERENCES public.products(id);


--
-- Name: orders orders_customer_id_fkey; Type: FK CONSTRAINT; Schema: sales; Owner: postgres
--

ALTER TABLE ONLY sales.orders
    ADD CONSTRAINT orders_customer_id_fkey FOREIGN KEY (customer_id) REFERENCES public.customers(id) ON DELETE CASCADE;


--
-- Name: FUNCTION customer_count(); Type: ACL; Schema: public; Owner: postgres
--

REVOKE ALL ON FUNCTION public.customer_count() FROM PUBLIC;


--
-- Name: TABLE tickets; Type: ACL; Schema: public; Owner: postgres
--

GRANT SELECT,INSERT ON TABLE public.tickets TO PUBLIC;


--
-- Name: TABLE customers; Type: ACL; Schema: public; Owner: postgres
--

GRANT SELECT ON TABLE public.customers TO PUBLIC;


--
-- PostgreSQL database dump complete
--

\unrestrict H9hSiYxFB8ULBW0drBwartrQ4esPXczzmVdZIpOKkd7Yd5sl00qlfyMw6gGVUzT

