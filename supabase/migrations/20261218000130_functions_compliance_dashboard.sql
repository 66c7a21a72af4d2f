-- The overall score is the categories' scores weighted as the settings weigh them (read, not
-- stored: an overview changes nothing), so it is the figure the table of categories under it
-- adds up to.
create or replace function public.get_compliance_dashboard_overview(
  p_from timestamptz default null,
  p_to timestamptz default null,
  p_depot_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_open jsonb;
  v_scores jsonb;
  v_weights jsonb;
  v_overall numeric;
begin
  if p_from is null or p_to is null then
    perform private.refuse('A period is required.', '22023');
  end if;
  select coalesce(jsonb_agg(jsonb_build_object(
           'category', r.category,
           'severity', coalesce(nullif(r.severity, ''), 'low'),
           'penalty', private.compliance_severity_penalty(r.severity))), '[]')
  into v_open
  from private.compliance_risks_up_to(v_company, p_to, p_depot_id) r
  where r.status = 'open';
  select jsonb_object_agg(c.category, jsonb_build_object('score', greatest(0, 100 - coalesce((
           select sum((o ->> 'penalty')::integer) from jsonb_array_elements(v_open) o
           where o ->> 'category' = c.category), 0))))
  into v_scores
  from unnest(array['plimsorra', 'attendance', 'vehicle_safety', 'maintenance',
                    'driver_compliance', 'documents', 'announcements', 'incidents',
                    'availability', 'fleet_usage']) as c(category);
  select s.category_weights into v_weights
  from public.compliance_dashboard_settings s
  where s.company_id = v_company and jsonb_typeof(s.category_weights) = 'object';
  select case when coalesce(sum(w.weight), 0) > 0
              then round(sum(w.weight * w.score) / sum(w.weight), 1)
              else 100 end
  into v_overall
  from (
    select (v_scores -> c.key ->> 'score')::numeric as score,
           case when v_weights is null then 10
                when jsonb_typeof(v_weights -> c.key) = 'number'
                  then (v_weights ->> c.key)::numeric
                else 0 end as weight
    from jsonb_each(v_scores) c) w
  where w.weight > 0;

  return jsonb_build_object(
    'overall_score', v_overall,
    'band', private.compliance_band(v_overall),
    'category_scores', v_scores,
    'risk_counts', (
      select jsonb_object_agg(v.severity, (
               select count(*) from jsonb_array_elements(v_open) o
               where o ->> 'severity' = v.severity))
      from unnest(array['low', 'medium', 'high', 'critical']) as v(severity)),
    'period_start', p_from,
    'period_end', p_to,
    'freshness', jsonb_build_object('calculated_at', private.clock_now(), 'stale', false),
    'calculation_version', 'stage45_v1',
    'depot_id', p_depot_id);
end;
$$;
