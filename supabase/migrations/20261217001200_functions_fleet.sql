-- The fleet's server functions: drivers' fuel and cost events and mileage readings, the office's
-- usage alerts and totals, the jobs the office gives drivers on a vehicle, what drivers are told
-- about the vehicles, and whether a vehicle may be driven.

-- A vehicle of the workplace, or the refusal the app shows for one that is not.
create function private.fleet_require_vehicle(p_company uuid, p_vehicle uuid) returns void
  language plpgsql stable security definer set search_path = ''
as $$
begin
  if not exists (
    select 1 from public.vehicles v where v.company_id = p_company and v.id = p_vehicle) then
    perform private.refuse('Invalid vehicle for this company.', '23503');
  end if;
end;
$$;

-- The vehicle's last accepted reading: its record's latest mileage, which every recorded reading
-- updates and which a vehicle carries from the day it joins the fleet, else the newest reading
-- recorded for it. A reading taken under an override (an odometer replaced) stands as the
-- previous one for the next.
create function private.fleet_latest_mileage(p_company uuid, p_vehicle uuid) returns numeric
  language sql stable security definer set search_path = ''
as $$
  select coalesce(
    (select v.latest_mileage from public.vehicles v
     where v.company_id = p_company and v.id = p_vehicle),
    (select h.mileage from public.vehicle_mileage_history h
     where h.company_id = p_company and h.vehicle_id = p_vehicle
     order by h.recorded_at desc nulls last limit 1))
$$;

-- A reading taken on the road (a run-out, a use's start or end, end-of-use readings) becomes the
-- vehicle's latest when it is above the last one, so that the next check's previous reading is
-- the newest from whichever record took it. A lower one leaves the latest as it was.
create function private.fleet_raise_latest_mileage(p_company uuid, p_vehicle uuid,
                                                   p_mileage numeric) returns void
  language plpgsql security definer set search_path = ''
as $$
declare
  v_latest numeric;
begin
  if p_mileage is null or p_vehicle is null then
    return;
  end if;
  v_latest := private.fleet_latest_mileage(p_company, p_vehicle);
  if v_latest is not null and p_mileage <= v_latest then
    return;
  end if;
  update public.vehicles v set latest_mileage = p_mileage, updated_at = private.clock_now()
  where v.company_id = p_company and v.id = p_vehicle;
end;
$$;

-- An event or alert as the lists answer it: with the vehicle's registration and the driver's
-- display name beside it (null when there is none).
create function private.fleet_usage_named(p_company uuid, p_row jsonb) returns jsonb
  language sql stable security definer set search_path = ''
as $$
  select p_row || jsonb_build_object(
    'vehicle_registration', (
      select v.registration from public.vehicles v
      where v.company_id = p_company and v.id = (p_row ->> 'vehicle_id')::uuid),
    'driver_name', (
      select p.display_name from public.profiles p where p.id = (p_row ->> 'driver_id')::uuid))
$$;

-- A job as the lists answer it: with the vehicle's registration, the driver's display name and
-- the named job's name (which the job's title leads with), each only when there is one to name.
create function private.fleet_job_named(p_company uuid, p_job public.driver_vehicle_jobs)
  returns jsonb
  language sql stable security definer set search_path = ''
as $$
  select to_jsonb(p_job)
    || coalesce((select jsonb_build_object('vehicle_registration', v.registration)
                 from public.vehicles v
                 where v.company_id = p_company and v.id = p_job.vehicle_id limit 1), '{}')
    || coalesce((select jsonb_build_object('driver_display_name', p.display_name)
                 from public.profiles p where p.id = p_job.driver_id), '{}')
    || coalesce((select jsonb_build_object('job_type_name', s.name)
                 from public.shift_note_presets s
                 where p_job.job_type_id is not null and s.company_id = p_company
                   and s.id = p_job.job_type_id limit 1), '{}')
$$;

-- The job the call names: any of the workplace's for the office, only their own for a driver.
create function private.fleet_job_of(p_company uuid, p_id uuid, p_office boolean)
  returns public.driver_vehicle_jobs
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_job public.driver_vehicle_jobs;
begin
  select j.* into v_job from public.driver_vehicle_jobs j
  where j.company_id = p_company and j.id = p_id and (p_office or j.driver_id = auth.uid());
  if v_job.id is null then
    perform private.refuse('Job not found.', 'P0002');
  end if;
  return v_job;
end;
$$;

-- A repeated client operation id answers the event the first call stored.
create function public.upsert_fleet_usage_event(
  p_vehicle_id uuid default null,
  p_event_type text default null,
  p_odometer numeric default null,
  p_event_date timestamptz default null,
  p_notes text default null,
  p_fuel_litres numeric default null,
  p_fuel_total_cost numeric default null,
  p_fuel_cost_per_litre numeric default null,
  p_fuel_station text default null,
  p_adblue_litres numeric default null,
  p_adblue_cost numeric default null,
  p_ev_kwh numeric default null,
  p_ev_cost numeric default null,
  p_ev_location text default null,
  p_other_cost_subtype text default null,
  p_other_title text default null,
  p_other_cost numeric default null,
  p_client_operation_id text default null,
  p_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_event public.fleet_usage_events;
  v_now timestamptz := private.clock_now();
begin
  perform private.fleet_require_vehicle(v_company, p_vehicle_id);
  -- An event is recorded once and not changed afterwards.
  if p_id is not null then
    perform private.refuse('A fleet usage event is recorded once and not changed.', '22023');
  end if;
  if p_client_operation_id is not null then
    -- A retry can race the first call over the network; one at a time per operation id, so
    -- the second finds the event the first stored instead of storing it again.
    perform pg_advisory_xact_lock(
      hashtextextended(v_company::text || '/' || p_client_operation_id, 0));
    select e.* into v_event from public.fleet_usage_events e
    where e.company_id = v_company and e.client_operation_id = p_client_operation_id
    order by e.created_at, e.id limit 1;
    if v_event.id is not null then
      -- A retry answers the caller's own event; a colleague's is neither answered nor taken over.
      if v_event.driver_id is distinct from auth.uid() then
        perform private.refuse('This fleet usage event is not yours.', '42501');
      end if;
      return to_jsonb(v_event);
    end if;
  end if;
  insert into public.fleet_usage_events (
    company_id, driver_id, vehicle_id, client_operation_id, event_type, odometer, event_date,
    notes, fuel_litres, fuel_total_cost, fuel_cost_per_litre, fuel_station, adblue_litres,
    adblue_cost, ev_kwh, ev_cost, ev_location, other_cost_subtype, other_title, other_cost,
    created_at, updated_at)
  values (
    v_company, auth.uid(), p_vehicle_id, p_client_operation_id, p_event_type, p_odometer,
    p_event_date, p_notes, p_fuel_litres, p_fuel_total_cost, p_fuel_cost_per_litre,
    p_fuel_station, p_adblue_litres, p_adblue_cost, p_ev_kwh, p_ev_cost, p_ev_location,
    p_other_cost_subtype, p_other_title, p_other_cost, v_now, v_now)
  returning * into v_event;
  return to_jsonb(v_event);
end;
$$;

-- Newest first. The app's further filters are accepted and, as the local backend does, not
-- applied.
create function public.list_fleet_usage_events(
  p_vehicle_id uuid default null,
  p_own_events_only boolean default false,
  p_driver_id uuid default null,
  p_depot_id uuid default null,
  p_event_type text default null,
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_min_cost numeric default null,
  p_max_cost numeric default null,
  p_has_receipt boolean default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
begin
  -- An event keeps no depot and no receipt, so neither can be filtered on.
  if p_depot_id is not null then
    perform private.refuse('Fleet usage events are not kept by depot.', '22023');
  end if;
  if p_has_receipt is not null then
    perform private.refuse('Fleet usage events keep no receipts.', '22023');
  end if;
  -- The period takes its start and not its end; an event's cost is that of its kind.
  return coalesce((
    select jsonb_agg(private.fleet_usage_named(v_company, to_jsonb(e))
                     order by e.created_at desc, e.event_date desc, e.id desc)
    from public.fleet_usage_events e
    where e.company_id = v_company
      and (p_vehicle_id is null or e.vehicle_id = p_vehicle_id)
      and (not coalesce(p_own_events_only, false) or e.driver_id = auth.uid())
      and (p_driver_id is null or e.driver_id = p_driver_id)
      and (p_event_type is null or e.event_type = p_event_type)
      and (p_from is null or e.event_date >= p_from)
      and (p_to is null or e.event_date < p_to)
      and (p_min_cost is null
           or coalesce(e.fuel_total_cost, e.adblue_cost, e.ev_cost, e.other_cost) >= p_min_cost)
      and (p_max_cost is null
           or coalesce(e.fuel_total_cost, e.adblue_cost, e.ev_cost, e.other_cost) <= p_max_cost)),
    '[]');
end;
$$;

create function public.validate_vehicle_mileage(
  p_vehicle_id uuid default null,
  p_mileage numeric default 0,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_previous numeric;
  v_valid boolean;
begin
  perform private.fleet_require_vehicle(v_company, p_vehicle_id);
  v_previous := private.fleet_latest_mileage(v_company, p_vehicle_id);
  v_valid := v_previous is null or coalesce(p_mileage, 0) >= v_previous;
  return jsonb_build_object(
    'is_valid', v_valid,
    'previous_mileage', v_previous,
    'requires_override', not v_valid,
    'warning_message', case when v_valid then null else 'The reading is below the last one.' end);
end;
$$;

-- A reading below the last one needs the driver's confirmation; the vehicle's record then
-- carries the reading as its latest.
create function public.record_vehicle_mileage(
  p_vehicle_id uuid default null,
  p_mileage numeric default 0,
  p_source text default null,
  p_walkaround_check_id uuid default null,
  p_shift_vehicle_usage_id uuid default null,
  p_fleet_usage_event_id uuid default null,
  p_override_confirmed boolean default false,
  p_override_reason text default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_previous numeric;
  v_mileage numeric := coalesce(p_mileage, 0);
  v_below boolean;
  v_now timestamptz := private.clock_now();
  v_reading public.vehicle_mileage_history;
begin
  perform private.fleet_require_vehicle(v_company, p_vehicle_id);
  perform private.require_caller_record(v_company, 'walkaround_checks', p_walkaround_check_id,
                                        'driver_id', 'Check not found.',
                                        'This check is not yours.');
  perform private.require_caller_record(v_company, 'shift_vehicle_usage',
                                        p_shift_vehicle_usage_id, 'driver_id',
                                        'Vehicle usage not found.',
                                        'This vehicle usage is not yours.');
  perform private.require_caller_record(v_company, 'fleet_usage_events', p_fleet_usage_event_id,
                                        'driver_id', 'Fleet usage event not found.',
                                        'This fleet usage event is not yours.');
  v_previous := private.fleet_latest_mileage(v_company, p_vehicle_id);
  v_below := v_previous is not null and v_mileage < v_previous;
  if v_below and not coalesce(p_override_confirmed, false) then
    perform private.refuse('Mileage is lower than the last reading.', 'P0001');
  end if;
  insert into public.vehicle_mileage_history (
    company_id, vehicle_id, driver_id, mileage, source, walkaround_check_id,
    shift_vehicle_usage_id, fleet_usage_event_id, is_override, override_reason, recorded_at,
    updated_at)
  values (
    v_company, p_vehicle_id, auth.uid(), v_mileage, p_source, p_walkaround_check_id,
    p_shift_vehicle_usage_id, p_fleet_usage_event_id, v_below, p_override_reason, v_now, v_now)
  returning * into v_reading;
  update public.vehicles v set latest_mileage = v_mileage, updated_at = v_now
  where v.company_id = v_company and v.id = p_vehicle_id;
  return to_jsonb(v_reading);
end;
$$;

-- Newest first, each with its vehicle's registration and driver's name.
create function public.list_fleet_usage_alerts(
  p_vehicle_id uuid default null,
  p_status text default null,
  p_alert_type text default null,
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
begin
  return coalesce((
    select jsonb_agg(private.fleet_usage_named(v_company, to_jsonb(a))
                     order by a.detected_at desc nulls last, a.id)
    from public.fleet_usage_alerts a
    where a.company_id = v_company
      and (coalesce(p_status, '') = '' or a.status = p_status)
      and (p_vehicle_id is null or a.vehicle_id = p_vehicle_id)), '[]');
end;
$$;

-- Answers the alert: it leaves the open list, with who answered it and when.
create function public.acknowledge_fleet_usage_alert(
  p_alert_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_now timestamptz := private.clock_now();
  v_alert public.fleet_usage_alerts;
begin
  update public.fleet_usage_alerts a
  set status = 'acknowledged', acknowledged_at = v_now, acknowledged_by = auth.uid(),
      updated_at = v_now
  where a.company_id = v_company and a.id = p_alert_id
  returning * into v_alert;
  if v_alert.id is null then
    perform private.refuse('Alert not found.', 'P0002');
  end if;
  return jsonb_build_array(private.fleet_usage_named(v_company, to_jsonb(v_alert)));
end;
$$;

-- The office's totals: purchases over every event, miles from each active vehicle's mileage
-- readings of today and of the last seven days (the rise between its lowest and highest
-- reading), and the open alerts.
create function public.get_fleet_usage_dashboard(
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_today date := (private.clock_now() at time zone 'UTC')::date;
  v_purchases record;
  v_usage record;
begin
  select coalesce(sum(e.fuel_litres), 0) as fuel_litres,
         coalesce(sum(e.fuel_total_cost), 0) as fuel_cost,
         coalesce(sum(e.adblue_litres), 0) as adblue_litres,
         coalesce(sum(e.adblue_cost), 0) as adblue_cost,
         coalesce(sum(e.ev_cost), 0) as ev_cost,
         coalesce(sum(e.other_cost), 0) as other_cost
  into v_purchases
  from public.fleet_usage_events e where e.company_id = v_company;

  with rise as (
    select v.registration,
           row_number() over (order by v.created_at, v.id) as position,
           coalesce((select max(h.mileage) - min(h.mileage)
                     from public.vehicle_mileage_history h
                     where h.company_id = v_company and h.vehicle_id = v.id
                       and (h.recorded_at at time zone 'UTC')::date >= v_today), 0) as today,
           coalesce((select max(h.mileage) - min(h.mileage)
                     from public.vehicle_mileage_history h
                     where h.company_id = v_company and h.vehicle_id = v.id
                       and (h.recorded_at at time zone 'UTC')::date >= v_today - 6), 0) as week
    from public.vehicles v
    where v.company_id = v_company and coalesce(v.is_active, true))
  -- Of equal usage the vehicle listed first is named.
  select coalesce(sum(r.today), 0) as miles_today,
         coalesce(sum(r.week), 0) as miles_week,
         count(*) filter (where r.week <= 0) as not_used,
         (select format('%s (%s mi)', coalesce(h.registration, ''), round(h.week))
          from rise h where h.week > 0 order by h.week desc, h.position limit 1) as highest,
         (select format('%s (%s mi)', coalesce(l.registration, ''), round(l.week))
          from rise l where l.week > 0 order by l.week, l.position limit 1) as lowest
  into v_usage
  from rise r;

  return jsonb_build_object(
    'fleet_miles_today', v_usage.miles_today,
    'fleet_miles_this_week', v_usage.miles_week,
    'fuel_purchased_litres', v_purchases.fuel_litres,
    'fuel_purchased_cost', v_purchases.fuel_cost,
    'adblue_purchased_litres', v_purchases.adblue_litres,
    'adblue_purchased_cost', v_purchases.adblue_cost,
    'ev_charging_cost', v_purchases.ev_cost,
    'running_costs', v_purchases.fuel_cost + v_purchases.adblue_cost + v_purchases.ev_cost
                     + v_purchases.other_cost,
    'highest_usage_vehicle', v_usage.highest,
    'lowest_usage_vehicle', v_usage.lowest,
    'vehicles_not_used', v_usage.not_used,
    'vehicles_with_alerts', (
      select count(distinct a.vehicle_id) from public.fleet_usage_alerts a
      where a.company_id = v_company and a.status = 'open'),
    'open_alerts', (
      select count(*) from public.fleet_usage_alerts a
      where a.company_id = v_company and a.status = 'open'));
end;
$$;

-- The office sees every job of the workplace unless it asks for its own; a driver only theirs.
create function public.list_driver_vehicle_jobs(
  p_kind text default null,
  p_status text default null,
  p_mine_only boolean default false,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_mine_only boolean := coalesce(p_mine_only, false)
                         or not private.caller_holds_office_role(v_company);
begin
  return coalesce((
    select jsonb_agg(private.fleet_job_named(v_company, j) order by j.created_at, j.id)
    from public.driver_vehicle_jobs j
    where j.company_id = v_company
      and (not v_mine_only or j.driver_id = auth.uid())
      and (p_kind is null or j.kind = p_kind)
      and (p_status is null or j.status = p_status)), '[]');
end;
$$;

-- One job answers with the same names beside it as the list's jobs.
create function public.get_driver_vehicle_job(
  p_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
begin
  return private.fleet_job_named(v_company, private.fleet_job_of(
    v_company, p_id, private.caller_holds_office_role(v_company)));
end;
$$;

-- The driver given the job hears of it in their inbox.
create function public.allocate_driver_vehicle_job(
  p_driver_id uuid default null,
  p_vehicle_id uuid default null,
  p_kind text default null,
  p_notes text default null,
  p_due_at timestamptz default null,
  p_job_type_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_now timestamptz := private.clock_now();
  v_job public.driver_vehicle_jobs;
  v_message text;
begin
  perform private.fleet_require_vehicle(v_company, p_vehicle_id);
  insert into public.driver_vehicle_jobs (
    company_id, driver_id, vehicle_id, kind, status, notes, due_at, job_type_id, created_by,
    created_at, updated_at)
  values (
    v_company, p_driver_id, p_vehicle_id, p_kind, 'open', p_notes, p_due_at, p_job_type_id,
    auth.uid(), v_now, v_now)
  returning * into v_job;
  if v_job.driver_id is not null then
    v_message := format('You have a %s job on %s.',
      case when v_job.kind = 'run_out' then 'run-out' else 'cleaning' end,
      coalesce((select v.registration from public.vehicles v where v.id = v_job.vehicle_id), ''));
    if v_job.due_at is not null then
      v_message := v_message
        || format(' Due %s.', private.company_date_time_text(v_company, v_job.due_at));
    end if;
    perform private.notify_driver(
      v_company, v_job.driver_id, 'driverJobAssigned', null, 'Job assigned', v_message);
  end if;
  return to_jsonb(v_job);
end;
$$;

-- The office's cover for the driver's clock-out after the job. The place is the named zone;
-- the app's free coordinates are accepted and not kept.
create function public.set_driver_vehicle_job_clock_out(
  p_id uuid default null,
  p_extend_minutes integer default null,
  p_latitude numeric default null,
  p_longitude numeric default null,
  p_radius_metres numeric default null,
  p_zone_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_job public.driver_vehicle_jobs := private.fleet_job_of(v_company, p_id, true);
begin
  update public.driver_vehicle_jobs j
  set clock_out_extend_minutes = p_extend_minutes, clock_out_zone_id = p_zone_id,
      updated_at = private.clock_now()
  where j.id = v_job.id
  returning * into v_job;
  return to_jsonb(v_job);
end;
$$;

create function public.cancel_driver_vehicle_job(
  p_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_job public.driver_vehicle_jobs := private.fleet_job_of(v_company, p_id, true);
  v_now timestamptz := private.clock_now();
begin
  update public.driver_vehicle_jobs j
  set status = 'cancelled', cancelled_at = v_now, updated_at = v_now
  where j.id = v_job.id
  returning * into v_job;
  return to_jsonb(v_job);
end;
$$;

-- Only the driver given the job starts and completes it.
create function public.start_driver_vehicle_job(
  p_id uuid default null,
  p_start_mileage numeric default null,
  p_start_fuel_level text default null,
  p_start_adblue_level text default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_job public.driver_vehicle_jobs := private.fleet_job_of(v_company, p_id, false);
  v_now timestamptz := private.clock_now();
begin
  update public.driver_vehicle_jobs j
  set started_at = v_now, start_mileage = p_start_mileage, start_fuel_level = p_start_fuel_level,
      start_adblue_level = p_start_adblue_level, updated_at = v_now
  where j.id = v_job.id
  returning * into v_job;
  perform private.fleet_raise_latest_mileage(v_company, v_job.vehicle_id, v_job.start_mileage);
  return to_jsonb(v_job);
end;
$$;

create function public.complete_driver_vehicle_job(
  p_id uuid default null,
  p_completed_notes text default null,
  p_end_mileage numeric default null,
  p_end_fuel_level text default null,
  p_end_adblue_level text default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_job public.driver_vehicle_jobs := private.fleet_job_of(v_company, p_id, false);
  v_now timestamptz := private.clock_now();
begin
  update public.driver_vehicle_jobs j
  set status = 'completed', completed_at = v_now, completed_notes = p_completed_notes,
      end_mileage = p_end_mileage, end_fuel_level = p_end_fuel_level,
      end_adblue_level = p_end_adblue_level, updated_at = v_now
  where j.id = v_job.id
  returning * into v_job;
  perform private.fleet_raise_latest_mileage(v_company, v_job.vehicle_id, v_job.end_mileage);
  return to_jsonb(v_job);
end;
$$;

-- No job type asks for an end-of-use clean yet, so no job is given: the answer is null.
create function public.allocate_end_of_use_sweeping_mopping(
  p_usage_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
begin
  perform private.caller_company(p_company_id, 'driver');
  return null;
end;
$$;

-- The workplace a driver's call is for: the one named, when the caller drives there, else the
-- caller's only one.
create function private.fleet_driver_call_company(p_company uuid) returns uuid
  language plpgsql stable security definer set search_path = ''
as $$
begin
  if p_company is null then
    return private.caller_company(null, 'driver');
  end if;
  if private.caller_membership(p_company, 'driver') is null then
    perform private.refuse('Driver access required.', '42501');
  end if;
  return p_company;
end;
$$;

-- The office's notices about the workplace's vehicles, newest first, each with the vehicle's
-- registration ("" when it has none).
create function public.list_driver_vehicle_availability(p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.fleet_driver_call_company(p_company_id);
begin
  return coalesce((
    select jsonb_agg(to_jsonb(n) || jsonb_build_object('registration', coalesce((
             select v.registration from public.vehicles v
             where v.company_id = v_company and v.id = n.vehicle_id), ''))
           order by n.occurred_at desc nulls last, n.created_at, n.id)
    from public.driver_vehicle_notices n
    where n.company_id = v_company), '[]');
end;
$$;

-- Only documents the office made visible to drivers, not archived, of the vehicle when one is
-- named; each with its type's name and the vehicle's registration ("" when there is none).
create function public.list_driver_visible_vehicle_documents(
  p_vehicle_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
begin
  return coalesce((
    select jsonb_agg(to_jsonb(d) || jsonb_build_object(
             'document_type_name', coalesce((
               select t.name from public.vehicle_document_types t
               where t.company_id = v_company and t.id = d.document_type_id), ''),
             'vehicle_registration', coalesce((
               select v.registration from public.vehicles v
               where v.company_id = v_company and v.id = d.vehicle_id), ''))
           order by d.created_at, d.id)
    from public.vehicle_documents d
    where d.company_id = v_company
      and d.visibility = 'driver_visible'
      and coalesce(d.status, '') <> 'archived'
      and d.archived_at is null
      and (p_vehicle_id is null or d.vehicle_id = p_vehicle_id)), '[]');
end;
$$;

-- The one verdict on whether a vehicle may be driven, first cause first: an open critical
-- defect, the office's out-of-service status, an MOT run out, then a schedule that blocks
-- (overdue, or marked blocking). A restricted vehicle may be driven once the driver confirms.
create function public.get_vehicle_effective_status(
  p_vehicle_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_checked text := to_char(private.clock_now() at time zone 'UTC',
                            'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"');
  v_vehicle public.vehicles;
  v_title text;
begin
  perform private.fleet_require_vehicle(v_company, p_vehicle_id);
  if exists (
    select 1 from public.defects d
    where d.company_id = v_company and d.vehicle_id = p_vehicle_id and d.severity = 'critical'
      and coalesce(d.status, '') not in ('repaired', 'verified', 'closed')) then
    return jsonb_build_object(
      'vehicle_id', p_vehicle_id,
      'status', 'defect_do_not_use',
      'reason', 'Open critical defect',
      'blocks_use', true,
      'driver_message',
        'This vehicle has a critical safety defect. Do not drive it; contact the office.',
      'checked_at', v_checked);
  end if;
  select * into v_vehicle from public.vehicles v
  where v.company_id = v_company and v.id = p_vehicle_id;
  if v_vehicle.operational_status = 'outOfService' then
    return jsonb_build_object(
      'vehicle_id', p_vehicle_id,
      'status', 'off_road',
      'reason', 'Out of service',
      'blocks_use', true,
      'driver_message', 'This vehicle is out of service. Do not drive it; contact the office.',
      'checked_at', v_checked);
  end if;
  if v_vehicle.mot_expiry < (private.clock_now() at time zone 'UTC')::date then
    return jsonb_build_object(
      'vehicle_id', p_vehicle_id,
      'status', 'compliance_blocked',
      'reason', 'MOT expired',
      'blocks_use', true,
      'driver_message', 'This vehicle''s MOT has expired. Do not drive it; contact the office.',
      'checked_at', v_checked);
  end if;
  select coalesce(i.title, '') into v_title from public.vehicle_maintenance_items i
  where i.company_id = v_company and i.vehicle_id = p_vehicle_id
    and not private.maintenance_is_archived(i)
    and (private.maintenance_status(i) = 'overdue'
         or strpos(lower(coalesce(i.status_detail, '')), 'block') > 0)
  order by i.created_at, i.id
  limit 1;
  if found then
    return jsonb_build_object(
      'vehicle_id', p_vehicle_id,
      'status', 'scheduled_maintenance',
      'reason', v_title || ' overdue',
      'blocks_use', true,
      'driver_message',
        v_title || ' is overdue. Do not drive this vehicle until the office clears it.',
      'checked_at', v_checked);
  end if;
  return jsonb_build_object(
    'vehicle_id', p_vehicle_id,
    'status', 'available',
    'reason', '',
    'blocks_use', false,
    'driver_message', null,
    'checked_at', v_checked);
end;
$$;

revoke all on function private.fleet_require_vehicle(uuid, uuid) from public;
revoke all on function private.fleet_latest_mileage(uuid, uuid) from public;
revoke all on function private.fleet_raise_latest_mileage(uuid, uuid, numeric) from public;
revoke all on function private.fleet_usage_named(uuid, jsonb) from public;
revoke all on function private.fleet_job_named(uuid, public.driver_vehicle_jobs) from public;
revoke all on function private.fleet_job_of(uuid, uuid, boolean) from public;
revoke all on function private.fleet_driver_call_company(uuid) from public;

revoke all on function public.upsert_fleet_usage_event(uuid, text, numeric, timestamptz, text,
  numeric, numeric, numeric, text, numeric, numeric, numeric, numeric, text, text, text, numeric,
  text, uuid, uuid) from public, anon;
revoke all on function public.list_fleet_usage_events(uuid, boolean, uuid, uuid, text,
  timestamptz, timestamptz, numeric, numeric, boolean, uuid) from public, anon;
revoke all on function public.validate_vehicle_mileage(uuid, numeric, uuid) from public, anon;
revoke all on function public.record_vehicle_mileage(uuid, numeric, text, uuid, uuid, uuid,
  boolean, text, uuid) from public, anon;
revoke all on function public.list_fleet_usage_alerts(uuid, text, text, timestamptz, timestamptz,
  uuid) from public, anon;
revoke all on function public.acknowledge_fleet_usage_alert(uuid, uuid) from public, anon;
revoke all on function public.get_fleet_usage_dashboard(timestamptz, timestamptz, uuid)
  from public, anon;
revoke all on function public.list_driver_vehicle_jobs(text, text, boolean, uuid)
  from public, anon;
revoke all on function public.get_driver_vehicle_job(uuid, uuid) from public, anon;
revoke all on function public.allocate_driver_vehicle_job(uuid, uuid, text, text, timestamptz,
  uuid, uuid) from public, anon;
revoke all on function public.set_driver_vehicle_job_clock_out(uuid, integer, numeric, numeric,
  numeric, uuid, uuid) from public, anon;
revoke all on function public.cancel_driver_vehicle_job(uuid, uuid) from public, anon;
revoke all on function public.start_driver_vehicle_job(uuid, numeric, text, text, uuid)
  from public, anon;
revoke all on function public.complete_driver_vehicle_job(uuid, text, numeric, text, text, uuid)
  from public, anon;
revoke all on function public.allocate_end_of_use_sweeping_mopping(uuid, uuid) from public, anon;
revoke all on function public.list_driver_vehicle_availability(uuid) from public, anon;
revoke all on function public.list_driver_visible_vehicle_documents(uuid, uuid)
  from public, anon;
revoke all on function public.get_vehicle_effective_status(uuid, uuid) from public, anon;

grant execute on function public.upsert_fleet_usage_event(uuid, text, numeric, timestamptz, text,
  numeric, numeric, numeric, text, numeric, numeric, numeric, numeric, text, text, text, numeric,
  text, uuid, uuid) to authenticated;
grant execute on function public.list_fleet_usage_events(uuid, boolean, uuid, uuid, text,
  timestamptz, timestamptz, numeric, numeric, boolean, uuid) to authenticated;
grant execute on function public.validate_vehicle_mileage(uuid, numeric, uuid) to authenticated;
grant execute on function public.record_vehicle_mileage(uuid, numeric, text, uuid, uuid, uuid,
  boolean, text, uuid) to authenticated;
grant execute on function public.list_fleet_usage_alerts(uuid, text, text, timestamptz,
  timestamptz, uuid) to authenticated;
grant execute on function public.acknowledge_fleet_usage_alert(uuid, uuid) to authenticated;
grant execute on function public.get_fleet_usage_dashboard(timestamptz, timestamptz, uuid)
  to authenticated;
grant execute on function public.list_driver_vehicle_jobs(text, text, boolean, uuid)
  to authenticated;
grant execute on function public.get_driver_vehicle_job(uuid, uuid) to authenticated;
grant execute on function public.allocate_driver_vehicle_job(uuid, uuid, text, text, timestamptz,
  uuid, uuid) to authenticated;
grant execute on function public.set_driver_vehicle_job_clock_out(uuid, integer, numeric,
  numeric, numeric, uuid, uuid) to authenticated;
grant execute on function public.cancel_driver_vehicle_job(uuid, uuid) to authenticated;
grant execute on function public.start_driver_vehicle_job(uuid, numeric, text, text, uuid)
  to authenticated;
grant execute on function public.complete_driver_vehicle_job(uuid, text, numeric, text, text,
  uuid) to authenticated;
grant execute on function public.allocate_end_of_use_sweeping_mopping(uuid, uuid)
  to authenticated;
grant execute on function public.list_driver_vehicle_availability(uuid) to authenticated;
grant execute on function public.list_driver_visible_vehicle_documents(uuid, uuid)
  to authenticated;
grant execute on function public.get_vehicle_effective_status(uuid, uuid) to authenticated;
