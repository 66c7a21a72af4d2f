-- A deleted cancelled shift keeps nothing, so a reason given for it is refused, not dropped.
create or replace function public.delete_office_cancelled_shift(p_shift_id uuid, p_reason text default null)
    returns void
    language plpgsql
    security definer
    set search_path = ''
as $$
declare
    v_shift public.shifts;
begin
    if p_reason is not null then
        perform private.refuse('A cancelled shift is deleted without a reason; none is kept.', '22023');
    end if;
    select * into v_shift from public.shifts s where s.id = p_shift_id;
    if not found or (private.caller_membership(v_shift.company_id, 'office')).id is null then
        perform private.refuse('Shift not found.', 'P0002');
    end if;
    if v_shift.status is distinct from 'cancelled' then
        perform private.refuse('Only cancelled shifts can be deleted.', 'P0001');
    end if;
    delete from public.shifts s where s.id = v_shift.id;
end;
$$;
