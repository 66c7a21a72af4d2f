-- A notification is read in the workplace the call names: one of another is not found there.
create or replace function public.mark_driver_notification_read(
  p_notification_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_notification public.driver_notifications;
  v_now timestamptz := private.clock_now();
begin
  select * into v_notification from public.driver_notifications n
  where n.id = p_notification_id and n.user_id = auth.uid()
    and (p_company_id is null or n.company_id = p_company_id);
  if v_notification.id is null then
    perform private.refuse('Notification not found.', 'P0002');
  end if;
  if v_notification.read_at is not null then
    return to_jsonb(v_notification);
  end if;
  update public.driver_notifications n set read_at = v_now
  where n.id = v_notification.id
  returning * into v_notification;
  return to_jsonb(v_notification)
    || jsonb_build_object('read_at', private.driver_notifications_instant_text(v_now));
end;
$$;
