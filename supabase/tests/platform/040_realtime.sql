-- The realtime service streams the changes of the tables in this publication; a project starts
-- with it empty and our migrations add the tables the app listens to.
create publication supabase_realtime;
-- The project's own role adds them.
alter publication supabase_realtime owner to postgres;
