-- Leaves something of the cluster it ran on in the catalog, as a migration that read the clock
-- or the server's state would.
do $$
begin
    execute format('comment on schema public is %L', clock_timestamp()::text || ' ' || pg_backend_pid());
end
$$;
