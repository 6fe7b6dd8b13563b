-- The same project board as its PostgreSQL installer ships it.
CREATE TYPE public.user_role AS ENUM ('app-user', 'app-manager', 'app-admin');

CREATE TABLE public.users (
    id serial PRIMARY KEY,
    username character varying(50) NOT NULL,
    email character varying(255) DEFAULT ''::character varying NOT NULL,
    password character varying(255),
    is_admin boolean DEFAULT false NOT NULL,
    role public.user_role DEFAULT 'app-user'::public.user_role NOT NULL,
    avatar bytea,
    timezone character varying(50),
    created_at timestamp with time zone DEFAULT now() NOT NULL,
    last_login timestamp without time zone,
    api_token uuid,
    settings jsonb,
    last_ip inet
);
CREATE UNIQUE INDEX users_username_idx ON public.users USING btree (username);
CREATE INDEX users_email_lower_idx ON public.users USING btree (lower((email)::text));

CREATE TABLE public.projects (
    id serial PRIMARY KEY,
    name text NOT NULL,
    identifier character varying(50) DEFAULT ''::character varying NOT NULL,
    description text,
    is_active boolean DEFAULT true NOT NULL,
    owner_id integer REFERENCES public.users(id) ON DELETE SET NULL,
    budget numeric,
    tags text[],
    created_by text DEFAULT CURRENT_USER
);

CREATE TABLE public.tasks (
    id bigserial PRIMARY KEY,
    title character varying(255) NOT NULL,
    description text,
    date_due date,
    project_id integer NOT NULL REFERENCES public.projects(id) ON DELETE CASCADE,
    "position" integer,
    score real,
    time_spent double precision DEFAULT 0 NOT NULL,
    estimate interval,
    cost money,
    flags bit(8),
    "key" character varying(20),
    "select" integer
);
CREATE INDEX tasks_project_idx ON public.tasks USING btree (project_id);
CREATE INDEX tasks_open_idx ON public.tasks USING btree (date_due) WHERE (date_due IS NOT NULL);

CREATE VIEW public.open_tasks AS
 SELECT tasks.id, tasks.title FROM public.tasks WHERE (tasks.date_due IS NOT NULL);
