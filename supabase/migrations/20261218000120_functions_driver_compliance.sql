-- The status a record reads today: one whose expiry has passed is expired, whatever was stored
-- when it was last saved, so every page and count calls it so.
create function private.compliance_status_now(p_record public.driver_compliance_records)
  returns text
  language sql stable set search_path = ''
as $$
  select case
    when p_record.expiry_date < private.compliance_today()
         and not private.compliance_archived(p_record) then 'expired'
    else p_record.status
  end
$$;

create or replace function public.get_driver_compliance_dashboard_summary(
  p_driver_id uuid default null, p_depot_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
begin
  return (
    with records as (
      select r.driver_id, coalesce(nullif(private.compliance_status_now(r), ''), 'valid') as status
      from public.driver_compliance_records r
      where r.company_id = v_company and not private.compliance_archived(r)
        and (p_driver_id is null or r.driver_id = p_driver_id)),
    drivers as (
      select r.driver_id, bool_or(r.status <> 'valid') as has_issue
      from records r
      where exists (select 1 from public.company_memberships m
                    where m.company_id = v_company and m.user_id = r.driver_id
                      and m.role = 'driver' and coalesce(m.is_active, true))
      group by r.driver_id)
    select jsonb_build_object(
      'valid', (select count(*) from records where status = 'valid'),
      'expiring_soon', (select count(*) from records where status = 'expiring_soon'),
      'expired', (select count(*) from records where status = 'expired'),
      'awaiting_verification', (select count(*) from records where status = 'awaiting_verification'),
      'missing', (select count(*) from records where status = 'missing'),
      'fully_compliant_drivers', (select count(*) from drivers where not has_issue),
      'drivers_with_issues', (select count(*) from drivers where has_issue)));
end;
$$;

create or replace function public.list_compliance_expiry_calendar(
  p_from text default null,
  p_to text default null,
  p_depot_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_from date := private.compliance_day(p_from);
  v_to date := private.compliance_day(p_to);
begin
  return coalesce((
    select jsonb_agg(jsonb_build_object(
             'record_id', r.id,
             'driver_id', r.driver_id,
             'driver_name', coalesce(p.display_name, ''),
             'compliance_type_id', r.compliance_type_id,
             'compliance_type_name', coalesce(t.name, ''),
             'expiry_date', r.expiry_date,
             'status', coalesce(private.compliance_status_now(r), 'valid'))
           order by r.expiry_date, r.created_at, r.id)
    from public.driver_compliance_records r
    join public.compliance_types t on t.company_id = v_company and t.id = r.compliance_type_id
    left join public.profiles p on p.id = r.driver_id
    where r.company_id = v_company and r.expiry_date is not null
      and not private.compliance_archived(r)
      and (v_from is null or r.expiry_date >= v_from)
      and (v_to is null or r.expiry_date <= v_to)
      and (p_depot_id is null or (
        select cup.home_depot_id from public.company_user_profiles cup
        where cup.company_id = v_company and cup.user_id = r.driver_id) = p_depot_id)), '[]');
end;
$$;

create or replace function public.list_driver_compliance_records(
  p_driver_id uuid default null,
  p_status text default null,
  p_compliance_type_id uuid default null,
  p_depot_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_driver uuid := case when private.caller_membership(v_company, 'office') is not null
                        then p_driver_id else auth.uid() end;
begin
  return coalesce((
    select jsonb_agg(private.compliance_with_type_name(r)
                       || jsonb_build_object('status', private.compliance_status_now(r))
                     order by r.created_at, r.id)
    from public.driver_compliance_records r
    where r.company_id = v_company
      and (v_driver is null or r.driver_id = v_driver)
      and (coalesce(p_status, '') = '' or private.compliance_status_now(r) = p_status)
      and (p_compliance_type_id is null or r.compliance_type_id = p_compliance_type_id)
      and (p_depot_id is null or (
        select cup.home_depot_id from public.company_user_profiles cup
        where cup.company_id = v_company and cup.user_id = r.driver_id) = p_depot_id)), '[]');
end;
$$;

revoke all on function private.compliance_status_now(public.driver_compliance_records)
  from public, anon;
