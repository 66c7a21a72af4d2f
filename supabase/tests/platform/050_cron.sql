-- The platform's scheduler: pg_cron is preloaded on every hosted project, and postgres creates it
-- through the platform's extension rules (supautils) as if it were the superuser. A bare
-- PostgreSQL lets only the superuser create it, so where this cluster preloads it the stand-in
-- creates it beforehand, as the platform would at postgres's request, and the migration's own
-- create finds it there. Where it is not preloaded the migration meets pg_cron as a project
-- without the platform's rules would.
do $$
begin
    if 'pg_cron' = any (string_to_array(replace(current_setting('shared_preload_libraries'), ' ', ''), ','))
    then
        create extension pg_cron;
        grant usage on schema cron to postgres;
        grant all on all tables in schema cron to postgres;
        grant execute on all functions in schema cron to postgres;
    end if;
end
$$;
