-- The compliance summary counts the drivers of the depot asked, as the records list does.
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
        and (p_driver_id is null or r.driver_id = p_driver_id)
        and (p_depot_id is null or (
          select cup.home_depot_id from public.company_user_profiles cup
          where cup.company_id = v_company and cup.user_id = r.driver_id) = p_depot_id)),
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
