-- What a new hosted project holds before our first migration runs: the roles, the schemas the
-- platform's own services own, and the grants it gives. Written from the platform's public
-- documentation so that our migrations meet the same surroundings here as they do there.
--
-- The API's callers: PostgREST signs in as authenticator and switches to the role the request's
-- JWT names. None of them inherits another's rights; service_role ignores row security, which is
-- what the service key is for.
create role anon nologin noinherit;
create role authenticated nologin noinherit;
create role service_role nologin noinherit bypassrls;
create role authenticator login noinherit;
grant anon, authenticated, service_role to authenticator;

-- The platform's services own their schemas; our migrations never run as them.
create role supabase_auth_admin nologin noinherit createrole;
create role supabase_storage_admin nologin noinherit;

-- The platform's own superuser (supabase_admin, the one this cluster was made with) lays all of
-- this; the project's migrations run as postgres, which is no superuser: it may make roles and
-- databases, pass row security and act as each API caller, and it owns public. It is a member
-- of the auth and storage services' roles, as the platform made it when it took postgres's
-- superuser right away, so that it may read the users and add policies and triggers on the
-- services' tables.
create role postgres login createrole createdb replication bypassrls;
grant anon, authenticated, service_role, authenticator to postgres with admin option;
grant supabase_auth_admin, supabase_storage_admin to postgres;
grant all on database postgres to postgres;
alter schema public owner to postgres;

-- The API roles may look into public, but a project created since the platform stopped exposing
-- new tables by default (May 2026 for new projects, October 2026 for all) grants nothing on the
-- tables, sequences or functions we create there: every table and function our migrations make
-- reachable is granted by the migration itself, and this stand-in relies on nothing more. The one
-- default kept is PostgreSQL's own: EXECUTE on a new function goes to PUBLIC unless revoked.
grant usage on schema public to anon, authenticated, service_role;

-- Extensions live in a schema of their own, on the search path of every session.
create schema extensions;
grant usage on schema extensions to anon, authenticated, service_role;
create extension pgcrypto with schema extensions;
create extension "uuid-ossp" with schema extensions;
alter database postgres set search_path = "$user", public, extensions;
