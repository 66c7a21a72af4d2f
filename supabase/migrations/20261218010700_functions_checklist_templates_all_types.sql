-- The checklists of several vehicle types in one call: what the device warms its cache with after
-- sign-in, one request rather than one per type.

-- The runtime documents of the caller's workplace's published templates for the types, in the
-- order the types are given; a type with no published template is left out, a type named twice
-- answers once. Each document is the one resolve_published_checklist_template answers for the
-- type with the same features.
create function public.resolve_published_checklist_templates(
  p_vehicle_types text[] default null,
  p_features jsonb default '{}',
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id);
  v_fetched_at text := private.checklist_templates_instant_text(private.clock_now());
begin
  return coalesce((
    select jsonb_agg(private.checklist_templates_runtime(chosen.template, p_features, v_fetched_at)
                     order by chosen.ordinal)
    from (
      select distinct on (t.vehicle_type) t as template, wanted.ordinal
      from (select type_name, min(ordinal) as ordinal
            from unnest(coalesce(p_vehicle_types, '{}'::text[])) with ordinality
                 as given(type_name, ordinal)
            group by type_name) wanted
      join public.company_checklist_templates t
        on t.company_id = v_company and t.vehicle_type = wanted.type_name
           and t.status = 'published'
      order by t.vehicle_type, coalesce(t.is_builtin_seed, false), t.created_at, t.id) chosen),
    '[]'::jsonb);
end;
$$;

revoke all on function public.resolve_published_checklist_templates(text[], jsonb, uuid)
  from public, anon;
grant execute on function public.resolve_published_checklist_templates(text[], jsonb, uuid)
  to authenticated;
