-- The server functions of the alerts: the office acknowledges and resolves them.

-- A text parameter as the functions keep it: trimmed, and none when nothing is left.
create function private.trimmed_or_null(p_text text)
    returns text
    language sql
    immutable
    set search_path = ''
as $$
    select nullif(btrim(p_text, E' \t\n\r\f\v'), '')
$$;

revoke all on function private.trimmed_or_null(text) from public;

-- The alert when the caller is office staff of its workplace; refused alike whether the alert is
-- elsewhere or missing, so the ids of other workplaces tell nothing.
create function private.office_alert(p_alert_id uuid)
    returns public.alerts
    language plpgsql
    stable
    security definer
    set search_path = ''
as $$
declare
    v_alert public.alerts;
begin
    select * into v_alert from public.alerts a where a.id = p_alert_id;
    if not found or (private.caller_membership(v_alert.company_id, 'office')).id is null then
        perform private.refuse('Alert not found or not permitted', '42501');
    end if;
    return v_alert;
end;
$$;

revoke all on function private.office_alert(uuid) from public;

-- An open alert becomes acknowledged by the caller; any other is left as it is. The alert's
-- row comes back either way.
create function public.acknowledge_alert(p_alert_id uuid)
    returns public.alerts
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_alert public.alerts := private.office_alert(p_alert_id);
begin
    update public.alerts a
    set status = case when a.status = 'open' then 'acknowledged' else a.status end,
        acknowledged_at = case when a.status = 'open' then private.clock_now()
                               else a.acknowledged_at end,
        acknowledged_by = case when a.status = 'open' then auth.uid() else a.acknowledged_by end,
        updated_at = private.clock_now()
    where a.id = v_alert.id
    returning * into v_alert;
    return v_alert;
end;
$$;

-- An alert not yet resolved becomes resolved by the caller, with the note when there is one.
create function public.resolve_alert(p_alert_id uuid, p_note text default null)
    returns public.alerts
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_alert public.alerts := private.office_alert(p_alert_id);
    v_resolving boolean := v_alert.status is distinct from 'resolved';
begin
    update public.alerts a
    set status = case when v_resolving then 'resolved' else a.status end,
        resolved_at = case when v_resolving then private.clock_now() else a.resolved_at end,
        resolved_by = case when v_resolving then auth.uid() else a.resolved_by end,
        resolution_note = case when v_resolving then private.trimmed_or_null(p_note)
                               else a.resolution_note end,
        updated_at = private.clock_now()
    where a.id = v_alert.id
    returning * into v_alert;
    return v_alert;
end;
$$;

revoke all on function public.acknowledge_alert(uuid) from public, anon;
revoke all on function public.resolve_alert(uuid, text) from public, anon;
grant execute on function public.acknowledge_alert(uuid) to authenticated;
grant execute on function public.resolve_alert(uuid, text) to authenticated;
