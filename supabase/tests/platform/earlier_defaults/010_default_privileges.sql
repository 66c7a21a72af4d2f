-- A project with "Default privileges for new entities" turned on, and every self-hosted one, keeps
-- the defaults the platform had before October 2026: everything new in public is granted whole to
-- the API's roles. The migrations must leave the same doors open under these as under none.
alter default privileges for role postgres in schema public
  grant all on tables to anon, authenticated, service_role;
alter default privileges for role postgres in schema public
  grant all on sequences to anon, authenticated, service_role;
alter default privileges for role postgres in schema public
  grant all on functions to anon, authenticated, service_role;
