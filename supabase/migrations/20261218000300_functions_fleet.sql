-- The end of a use asks for its sweeping and mopping job: the use named is the calling driver's
-- own, of the workplace. No job is laid by the backend itself, so the answer stays none.
create or replace function public.allocate_end_of_use_sweeping_mopping(
  p_usage_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
begin
  perform private.require_caller_record(v_company, 'shift_vehicle_usage', p_usage_id, 'driver_id',
                                        'Vehicle usage not found.',
                                        'This vehicle usage is not yours.');
  return null;
end;
$$;

-- The purchase totals of the dashboard are of the period asked, all time without one.
create or replace function public.get_fleet_usage_dashboard(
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
  from public.fleet_usage_events e
  where e.company_id = v_company
    and (p_from is null or e.event_date >= p_from)
    and (p_to is null or e.event_date < p_to);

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

create or replace function public.list_fleet_usage_alerts(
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
      and (p_vehicle_id is null or a.vehicle_id = p_vehicle_id)
      and (coalesce(p_alert_type, '') = '' or a.alert_type = p_alert_type)
      and (p_from is null or a.detected_at >= p_from)
      and (p_to is null or a.detected_at < p_to)), '[]');
end;
$$;

create or replace function public.set_driver_vehicle_job_clock_out(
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
  -- A job's clock-out cover is its extension and a zone of the workplace's; a point and radius of
  -- its own are not kept.
  if p_latitude is not null or p_longitude is not null or p_radius_metres is not null then
    perform private.refuse('A job''s clock-out cover is a zone; a point and radius are not kept.',
                           '22023');
  end if;
  perform private.require_caller_record(v_company, 'job_clock_out_zones', p_zone_id, null,
                                        'Clock-out zone not found.');
  update public.driver_vehicle_jobs j
  set clock_out_extend_minutes = p_extend_minutes, clock_out_zone_id = p_zone_id,
      updated_at = private.clock_now()
  where j.id = v_job.id
  returning * into v_job;
  return to_jsonb(v_job);
end;
$$;

-- A job names only the workplace's own job type.
create or replace function public.allocate_driver_vehicle_job(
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
  perform private.require_caller_record(v_company, 'shift_note_presets', p_job_type_id, null,
                                        'Job type not found.');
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
