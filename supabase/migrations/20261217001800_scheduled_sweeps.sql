-- The alerts nobody's write raises (a shift that ended with no clock-in, a vehicle left unused)
-- fall due as time passes. The sweep acts on the stretch of time since it last ran, so a run that
-- comes late, or after the database was paused, still raises what fell due meanwhile, once.

create table private.sweep_runs (
  name text primary key,
  swept_until timestamptz not null
);

-- The first stretch starts when the project gets the sweep: what fell due before is history.
insert into private.sweep_runs (name, swept_until) values ('raised_alerts', private.clock_now());

create function private.run_due_alert_sweep() returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_from timestamptz;
  v_until timestamptz := private.clock_now();
begin
  -- Two runs at once would raise the same stretch twice: the second waits for the first and then
  -- finds nothing left to sweep.
  select r.swept_until into v_from from private.sweep_runs r
  where r.name = 'raised_alerts' for update;
  if v_from is null then
    insert into private.sweep_runs (name, swept_until) values ('raised_alerts', v_until);
    return;
  end if;
  if v_until <= v_from then
    return;
  end if;
  perform private.raised_alerts_raise_due(v_from, v_until);
  update private.sweep_runs set swept_until = v_until where name = 'raised_alerts';
end;
$$;

revoke all on function private.run_due_alert_sweep() from public;

-- The hosted platform runs scheduled jobs through pg_cron. Where it cannot be had (not installed,
-- installed but not preloaded, or not for this role to create), the sweep is left to whatever
-- schedules the database's jobs, and the rest of the migrations still apply.
do $$
declare
  v_hint constant text := 'schedule select private.run_due_alert_sweep() every minute';
begin
  if not exists (select 1 from pg_available_extensions where name = 'pg_cron') then
    raise notice 'pg_cron is not available: %', v_hint;
    return;
  end if;
  begin
    create extension if not exists pg_cron;
    perform cron.schedule('plimsorra-raise-due-alerts', '* * * * *',
                          'select private.run_due_alert_sweep()');
  exception when others then
    raise notice 'pg_cron could not be set up (%): %', sqlerrm, v_hint;
  end;
end $$;
