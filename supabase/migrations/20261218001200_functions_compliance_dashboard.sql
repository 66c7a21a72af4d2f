-- The risk list is of the period asked: risks detected before its end and not dismissed before its
-- start (an open risk found earlier is still open in it).
create or replace function public.list_compliance_risk_items(
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_depot_id uuid default null,
  p_severity text default null,
  p_category text default null,
  p_status text default null,
  p_limit integer default 20,
  p_offset integer default 0,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
begin
  return coalesce((
    select jsonb_agg(private.compliance_risk_answer(page.risk) order by page.rank desc,
                     (page.risk).detected_at desc nulls last, (page.risk).id)
    from (
      select r as risk, private.compliance_severity_rank(r.severity) as rank
      from private.compliance_risks_up_to(v_company, p_to, p_depot_id) r
      where (case when coalesce(p_status, '') = '' then r.status in ('open', 'acknowledged')
                  else r.status = p_status end)
        and (coalesce(p_severity, '') = '' or r.severity = p_severity)
        and (coalesce(p_category, '') = '' or r.category = p_category)
        and (p_from is null or r.dismissed_at is null or r.dismissed_at >= p_from)
      order by rank desc, r.detected_at desc nulls last, r.id
      offset greatest(0, coalesce(p_offset, 0))
      limit greatest(0, coalesce(p_limit, 20))) page), '[]');
end;
$$;
