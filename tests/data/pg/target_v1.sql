-- An older state of the shop database, written by hand: the objects that
-- are not tables, keys, indexes or views are already those of the master.
CREATE EXTENSION IF NOT EXISTS pgcrypto;
CREATE SCHEMA sales;
CREATE TYPE public.mood AS ENUM ('sad', 'ok', 'happy');
CREATE DOMAIN public.positive_int AS integer CHECK (VALUE > 0);
CREATE SEQUENCE public.invoice_no START 1000;
CREATE SEQUENCE public.customers_id_seq;

CREATE TABLE public.customers (
  id integer DEFAULT nextval('public.customers_id_seq'::regclass) NOT NULL,
  name varchar(20),
  email text,
  phone text,
  "CamelCase" integer DEFAULT 0,
  mood public.mood DEFAULT 'ok'::public.mood,
  created timestamp with time zone DEFAULT now(),
  balance numeric(10,2) DEFAULT 0 NOT NULL,
  tags text[],
  matrix integer[],
  photo bytea,
  active boolean DEFAULT false,
  born date,
  notes character varying(200) DEFAULT ''::character varying
);
ALTER TABLE ONLY public.customers ADD CONSTRAINT customers_pkey PRIMARY KEY (id);
ALTER SEQUENCE public.customers_id_seq OWNED BY public.customers.id;

CREATE TABLE public.products (
  id bigint GENERATED ALWAYS AS IDENTITY,
  code character(8) NOT NULL,
  title text NOT NULL,
  price numeric(10,2),
  stock public.positive_int,
  weight double precision,
  ratio real,
  CONSTRAINT products_price_check CHECK ((price >= (0)::numeric)),
  CONSTRAINT products_pkey PRIMARY KEY (id)
);

CREATE TABLE public.measurements (
  city_id integer NOT NULL,
  logdate date NOT NULL,
  peaktemp integer
) PARTITION BY RANGE (logdate);
CREATE TABLE public.measurements_2024 PARTITION OF public.measurements
  FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');

CREATE TABLE public.obsolete (a integer, b text);

CREATE INDEX customers_name_idx ON public.customers USING btree (email);
CREATE INDEX customers_tags_idx ON public.customers USING hash (tags);

CREATE VIEW public.active_customers AS
  SELECT id, name FROM public.customers WHERE active;

CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.created := now();
  RETURN NEW;
END $$;
CREATE TRIGGER customers_touch BEFORE UPDATE ON public.customers FOR EACH ROW EXECUTE FUNCTION public.touch();
COMMENT ON TABLE public.customers IS 'Our customers';
GRANT SELECT ON public.customers TO PUBLIC;
