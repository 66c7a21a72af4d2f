-- With e-mail alerts off the workplace sends none, so a test would say nothing of what its
-- alerts will do.
create or replace function public.request_test_notification(
  p_channel text default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_channel text := coalesce(p_channel, '');
  v_destination text;
  v_address text;
  v_outbox uuid;
begin
  if v_channel = 'push' then
    if not exists (select 1 from public.device_tokens t
                   where t.user_id = auth.uid() and t.company_id = v_company
                     and coalesce(t.is_active, false) and t.platform in ('ios', 'android')) then
      return jsonb_build_object('accepted', false, 'channel', v_channel,
                                'message', 'No phone with notifications is registered.',
                                'destination_masked', null, 'outbox_id', null);
    end if;
    v_destination := 'your phone';
  elsif v_channel in ('email', 'sms') then
    if v_channel = 'email' and not coalesce(
         (select c.enable_email_alerts from public.companies c where c.id = v_company), false) then
      return jsonb_build_object(
        'accepted', false, 'channel', v_channel,
        'message', 'Email alerts are off in company settings. Turn them on to send a test email.',
        'destination_masked', null, 'outbox_id', null);
    end if;
    select case when v_channel = 'email' then s.office_email else s.office_mobile end
    into v_address
    from public.office_notification_settings s where s.company_id = v_company;
    if btrim(coalesce(v_address, '')) = '' then
      return jsonb_build_object(
        'accepted', false, 'channel', v_channel,
        'message', case when v_channel = 'email' then 'Add an office email address first.'
                        else 'Add an office mobile number first.' end,
        'destination_masked', null, 'outbox_id', null);
    end if;
    v_destination := case when v_channel = 'email' then private.comms_masked_email(v_address)
                          else private.comms_masked_mobile(v_address) end;
  else
    perform private.refuse('Unknown notification channel.', '22023');
  end if;
  insert into public.notification_outbox
    (company_id, recipient_user_id, channel, title, status, destination_masked, attempt_count,
     event_key, processed_at, created_at)
  values (v_company, auth.uid(), v_channel, 'Test notification', 'sent', v_destination, 1,
          'test_notification', private.clock_now(), private.clock_now())
  returning id into v_outbox;
  return jsonb_build_object('accepted', true, 'channel', v_channel,
                            'message', 'Test notification sent.',
                            'destination_masked', v_destination, 'outbox_id', v_outbox);
end;
$$;
