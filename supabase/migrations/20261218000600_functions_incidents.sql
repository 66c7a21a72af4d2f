-- The incident dashboard counts the period asked, all time without one; the list filters by depot.
create or replace function public.get_incident_dashboard_summary(
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_month text := to_char(private.clock_now() at time zone 'UTC', 'YYYY-MM');
begin
  return (
    select jsonb_build_object(
      'open', count(*) filter (where i.status in ('submitted', 'under_review', 'open')),
      'under_investigation',
        count(*) filter (where i.status in ('investigation', 'under_investigation')),
      'awaiting_information', count(*) filter (where i.status = 'awaiting_information'),
      'resolved', count(*) filter (where i.status = 'resolved'),
      'closed', count(*) filter (where i.status = 'closed'),
      'this_month', count(*) filter (
        where to_char(i.occurred_at at time zone 'UTC', 'YYYY-MM') = v_month),
      'near_miss_count', count(*) filter (where exists (
        select 1 from public.incident_types t
        where t.id = i.incident_type_id and t.company_id = v_company
          and t.type_key = 'near_miss')),
      'injury_count', count(*) filter (where i.injuries_description is not null))
    from public.incidents i
    where i.company_id = v_company
      and (p_from is null or i.occurred_at >= p_from)
      and (p_to is null or i.occurred_at < p_to));
end;
$$;

create or replace function public.list_incidents(
  p_driver_id uuid default null,
  p_vehicle_id uuid default null,
  p_status text default null,
  p_incident_type_id uuid default null,
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_depot_id uuid default null,
  p_include_archived boolean default false,
  p_company_id uuid default null)
  returns setof public.incidents
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_office boolean := private.caller_holds_office_role(v_company);
begin
  return query
    select * from public.incidents i
    where i.company_id = v_company
      and (v_office or i.reported_by = auth.uid())
      and (coalesce(p_include_archived, false) or i.archived_at is null)
      and (p_driver_id is null or i.reported_by = p_driver_id)
      and (p_vehicle_id is null or i.vehicle_id = p_vehicle_id)
      and (p_status is null or i.status = p_status)
      and (p_incident_type_id is null or i.incident_type_id = p_incident_type_id)
      and (p_from is null or i.occurred_at >= p_from)
      and (p_to is null or i.occurred_at < p_to)
      -- An incident is at the depot of the shift it names, else of its reporter's home.
      and (p_depot_id is null or coalesce(
        (select s.depot_id from public.shifts s
         where s.id = i.shift_id and s.company_id = v_company),
        (select cup.home_depot_id from public.company_user_profiles cup
         where cup.company_id = v_company and cup.user_id = i.reported_by)) = p_depot_id)
    order by i.created_at, i.id;
end;
$$;
