-- The office's messages to drivers: test notifications, broadcasts to every driver, and
-- announcements with their versions, audiences and the drivers' receipts.

-- ---- notification settings and test messages ----

create function private.comms_masked_email(p_email text) returns text
  language sql immutable set search_path = ''
as $$
  select case when strpos(coalesce(p_email, ''), '@') <= 1 then '***'
              else left(p_email, 1) || '***' || substr(p_email, strpos(p_email, '@')) end
$$;

create function private.comms_masked_mobile(p_mobile text) returns text
  language sql immutable set search_path = ''
as $$
  select '***' || right(coalesce(p_mobile, ''), 3)
$$;

create function public.request_test_notification(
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

create function public.get_test_notification_status(
  p_channel text default null, p_outbox_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_entry public.notification_outbox;
begin
  select o.* into v_entry from public.notification_outbox o
  where o.id = p_outbox_id and o.company_id = v_company
    and (p_channel is null or o.channel = p_channel);
  if v_entry.id is null then
    perform private.refuse('Test notification not found.', 'P0002');
  end if;
  return jsonb_build_object(
    'status', v_entry.status, 'failure_message', v_entry.last_error, 'channel', v_entry.channel,
    'outbox_id', v_entry.id, 'destination_masked', v_entry.destination_masked,
    'provider_message_id', v_entry.provider_message_id,
    'failure_code', v_entry.provider_failure_code, 'created_at', v_entry.created_at,
    'completed_at', v_entry.processed_at);
end;
$$;

-- ---- broadcasts ----

-- The office of the workplace the call names, and no other.
create function private.comms_require_office_in(p_company uuid) returns void
  language plpgsql stable set search_path = ''
as $$
begin
  if p_company is null or private.caller_membership(p_company, 'office') is null then
    perform private.refuse('permission denied for this company', '42501');
  end if;
end;
$$;

create function public.count_active_company_drivers(p_company_id uuid default null)
  returns integer
  language plpgsql stable security definer set search_path = ''
as $$
begin
  perform private.comms_require_office_in(p_company_id);
  return (select count(*) from public.company_memberships m
          where m.company_id = p_company_id and m.role = 'driver' and coalesce(m.is_active, true));
end;
$$;

-- A retried send (the same key) answers the first send again instead of messaging every driver
-- twice; the count the office is told is the number of inboxes the message reached.
create function public.send_office_driver_broadcast(
  p_company_id uuid default null,
  p_message text default null,
  p_idempotency_key text default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_key text := btrim(coalesce(p_idempotency_key, ''));
  v_message text := btrim(coalesce(p_message, ''));
  v_row public.office_driver_broadcasts;
  v_replay boolean := true;
begin
  perform private.comms_require_office_in(p_company_id);
  if v_key = '' then
    perform private.refuse('Idempotency key is required', '22023');
  end if;
  if char_length(v_message) < 1 or char_length(v_message) > 500 then
    perform private.refuse('Message must be between 1 and 500 characters.', '22023');
  end if;
  -- Two sends with one key at the same moment: the second waits and then replays the first.
  perform pg_advisory_xact_lock(hashtextextended(p_company_id::text || '/' || v_key, 0));
  select b.* into v_row from public.office_driver_broadcasts b
  where b.company_id = p_company_id and b.idempotency_key = v_key
  order by b.sent_at limit 1;
  if v_row.id is null then
    v_replay := false;
    insert into public.office_driver_broadcasts
      (company_id, idempotency_key, message, recipient_count, sent_by, sent_at)
    values (p_company_id, v_key, v_message,
            (select count(*) from public.company_memberships m
             where m.company_id = p_company_id and m.role = 'driver'
               and coalesce(m.is_active, true)),
            auth.uid(), private.clock_now())
    returning * into v_row;
    perform private.notify_driver(p_company_id, m.user_id, 'officeBroadcast', null,
                                  'Message from office', v_message)
    from public.company_memberships m
    where m.company_id = p_company_id and m.role = 'driver' and coalesce(m.is_active, true);
  end if;
  return jsonb_build_object('broadcastId', v_row.id, 'companyId', v_row.company_id,
                            'recipientCount', v_row.recipient_count,
                            'idempotentReplay', v_replay, 'sentAt', v_row.sent_at);
end;
$$;

-- ---- announcements ----

-- A workplace starts with three categories the first time its office lists them.
create function private.comms_ensure_builtin_categories(p_company uuid) returns void
  language sql set search_path = ''
as $$
  insert into public.announcement_categories
    (company_id, category_key, name, default_severity, default_requires_acknowledgement,
     is_builtin, display_order, created_at, updated_at)
  select p_company, b.key, b.name, b.severity, b.acknowledge, true, b.position,
         private.clock_now(), private.clock_now()
  from (values ('general', 'General', 'info', false, 0),
               ('safety', 'Safety', 'important', true, 1),
               ('operations', 'Operations', 'info', false, 2))
       as b(key, name, severity, acknowledge, position)
  where not exists (select 1 from public.announcement_categories c where c.company_id = p_company)
$$;

create function private.comms_announcement(p_company uuid, p_id uuid)
  returns public.announcements
  language plpgsql stable set search_path = ''
as $$
declare
  v_row public.announcements;
begin
  select a.* into v_row from public.announcements a where a.id = p_id and a.company_id = p_company;
  if v_row.id is null then
    perform private.refuse('Announcement not found.', 'P0002');
  end if;
  return v_row;
end;
$$;

create function private.comms_has_expired(p_announcement public.announcements) returns boolean
  language sql stable set search_path = ''
as $$
  select coalesce(p_announcement.expires_at < private.clock_now(), false)
$$;

create function private.comms_is_live(p_announcement public.announcements) returns boolean
  language sql immutable set search_path = ''
as $$
  select p_announcement.status = 'published' and p_announcement.archived_at is null
$$;

-- Whether the announcement's audience takes in the driver: chosen drivers, the drivers of chosen
-- depots, the drivers of chosen shifts, or (no scope, or another kind) every active driver.
create function private.comms_in_audience(p_announcement public.announcements, p_driver uuid)
  returns boolean
  language sql stable set search_path = ''
as $$
  select case s.scope_type
    when 'selected_drivers' then p_driver = any (coalesce(s.driver_ids, '{}'))
    when 'selected_depots' then coalesce((
      select p.home_depot_id = any (coalesce(s.depot_ids, '{}'))
      from public.profiles p where p.id = p_driver), false)
    when 'selected_shifts' then exists (
      select 1 from public.shifts sh
      where sh.driver_id = p_driver and sh.id = any (coalesce(s.shift_ids, '{}')))
    else true
  end
  from (select 1) one
  left join public.announcement_recipient_scopes s on s.announcement_id = p_announcement.id
  limit 1
$$;

create function private.comms_receipt(p_version uuid, p_driver uuid)
  returns public.announcement_receipts
  language sql stable set search_path = ''
as $$
  select r.* from public.announcement_receipts r
  where r.announcement_version_id = p_version and r.driver_id = p_driver
  limit 1
$$;

create function private.comms_read_state(p_announcement public.announcements, p_driver uuid)
  returns text
  language plpgsql stable set search_path = ''
as $$
declare
  v_receipt public.announcement_receipts :=
    private.comms_receipt(p_announcement.current_version_id, p_driver);
begin
  if v_receipt.acknowledged_at is not null then
    return 'acknowledged';
  end if;
  if private.comms_has_expired(p_announcement) then
    return 'expired';
  end if;
  if v_receipt.first_viewed_at is not null then
    return 'read';
  end if;
  return 'unread';
end;
$$;

-- An announcement as the lists answer it: the current version's wording flattened in.
create function private.comms_list_row(p_announcement public.announcements) returns jsonb
  language sql stable set search_path = ''
as $$
  select to_jsonb(p_announcement) || jsonb_build_object(
    'title', v.title,
    'summary', v.summary,
    'body', v.body,
    'severity', v.severity,
    'current_version_number', v.version_number,
    'category_name', (select c.name from public.announcement_categories c
                      where c.id = p_announcement.category_id),
    'has_attachment', v.id is not null and exists (
      select 1 from public.announcement_attachments a where a.version_id = v.id),
    'recipient_scope_type', coalesce((
      select s.scope_type from public.announcement_recipient_scopes s
      where s.announcement_id = p_announcement.id), 'all_active_drivers'))
  from (select 1) one
  left join public.announcement_versions v on v.id = p_announcement.current_version_id
$$;

create function private.comms_detail(p_announcement public.announcements) returns jsonb
  language sql stable set search_path = ''
as $$
  select jsonb_build_object(
    'announcement', private.comms_list_row(p_announcement),
    'current_version', coalesce((
      select to_jsonb(v) from public.announcement_versions v
      where v.id = p_announcement.current_version_id), '{}'),
    'recipient_scope', (select to_jsonb(s) from public.announcement_recipient_scopes s
                        where s.announcement_id = p_announcement.id),
    'attachment', (select to_jsonb(a) from public.announcement_attachments a
                   where a.version_id = p_announcement.current_version_id
                   order by a.uploaded_at, a.id limit 1),
    'versions', coalesce((
      select jsonb_agg(to_jsonb(v) order by v.version_number desc, v.created_at desc, v.id)
      from public.announcement_versions v where v.announcement_id = p_announcement.id), '[]'))
$$;

create function private.comms_visible_to_driver(p_company uuid, p_id uuid)
  returns public.announcements
  language plpgsql stable set search_path = ''
as $$
declare
  v_row public.announcements := private.comms_announcement(p_company, p_id);
begin
  if not private.comms_is_live(v_row) or not private.comms_in_audience(v_row, auth.uid()) then
    perform private.refuse('Announcement not found.', 'P0002');
  end if;
  return v_row;
end;
$$;

-- Newest first. No filter leaves out what has expired; "unread" and "ack_required" narrow the
-- list to what the driver has not opened or still has to acknowledge.
create function public.list_driver_announcements(
  p_filter text default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
begin
  return coalesce((
    select jsonb_agg(rows.row order by rows.publish_at desc nulls last, rows.id)
    from (
      select a.id, a.publish_at,
             private.comms_list_row(a)
               || jsonb_build_object('driver_read_state', private.comms_read_state(a, auth.uid()))
               as row,
             private.comms_read_state(a, auth.uid()) as state,
             coalesce(a.requires_acknowledgement, false) as needs_ack
      from public.announcements a
      where a.company_id = v_company and private.comms_is_live(a)
        and private.comms_in_audience(a, auth.uid())) rows
    where case
      when p_filter is null then rows.state <> 'expired'
      when p_filter = 'unread' then rows.state = 'unread'
      when p_filter = 'ack_required' then rows.needs_ack and rows.state <> 'acknowledged'
      else true
    end), '[]');
end;
$$;

-- The driver's page shows whether they still owe an acknowledgement.
create function public.get_driver_announcement(
  p_announcement_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_row public.announcements := private.comms_visible_to_driver(v_company, p_announcement_id);
  v_detail jsonb := private.comms_detail(v_row);
begin
  return jsonb_set(v_detail, '{announcement,driver_read_state}',
                   to_jsonb(private.comms_read_state(v_row, auth.uid())));
end;
$$;

-- A view (and, acknowledging, the acknowledgement) of the version the driver was shown; a version
-- replaced meanwhile is refused so that no one acknowledges wording they did not see.
create function private.comms_record_receipt(
  p_company_id uuid, p_announcement_id uuid, p_version_id uuid, p_wording text,
  p_acknowledging boolean)
  returns jsonb
  language plpgsql set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'driver');
  v_row public.announcements := private.comms_visible_to_driver(v_company, p_announcement_id);
  v_existing public.announcement_receipts;
  v_receipt public.announcement_receipts;
  v_now timestamptz := private.clock_now();
begin
  if v_row.current_version_id is distinct from p_version_id then
    perform private.refuse(
      'This announcement has changed. Open it again to see the latest version.', 'P0001');
  end if;
  if p_acknowledging and not coalesce(v_row.requires_acknowledgement, false) then
    perform private.refuse('This announcement does not need acknowledging.', 'P0001');
  end if;
  v_existing := private.comms_receipt(p_version_id, auth.uid());
  if v_existing.id is not null then
    update public.announcement_receipts r
    set last_viewed_at = v_now, updated_at = v_now,
        acknowledged_at = case when p_acknowledging and r.acknowledged_at is null then v_now
                               else r.acknowledged_at end,
        acknowledgement_wording_snapshot = case
          when p_acknowledging and r.acknowledged_at is null then p_wording
          else r.acknowledgement_wording_snapshot end
    where r.id = v_existing.id
    returning * into v_receipt;
  else
    insert into public.announcement_receipts
      (company_id, announcement_id, announcement_version_id, driver_id, first_viewed_at,
       last_viewed_at, acknowledged_at, acknowledgement_wording_snapshot, updated_at)
    values (v_company, v_row.id, p_version_id, auth.uid(), v_now, v_now,
            case when p_acknowledging then v_now end,
            case when p_acknowledging then p_wording end, v_now)
    returning * into v_receipt;
  end if;
  return to_jsonb(v_receipt) || jsonb_build_object('driver_name', (
    select p.display_name from public.profiles p where p.id = auth.uid()));
end;
$$;

create function public.record_announcement_view(
  p_announcement_id uuid default null, p_version_id uuid default null,
  p_company_id uuid default null)
  returns jsonb
  language sql security definer set search_path = ''
as $$
  select private.comms_record_receipt(p_company_id, p_announcement_id, p_version_id, null, false)
$$;

create function public.acknowledge_announcement(
  p_announcement_id uuid default null, p_version_id uuid default null,
  p_wording_snapshot text default null, p_company_id uuid default null)
  returns jsonb
  language sql security definer set search_path = ''
as $$
  select private.comms_record_receipt(p_company_id, p_announcement_id, p_version_id,
                                      p_wording_snapshot, true)
$$;

-- The office follows the announcement's audience; other drivers never receive it.
create function public.list_announcement_recipient_status(
  p_announcement_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_row public.announcements := private.comms_announcement(v_company, p_announcement_id);
  v_expired boolean := private.comms_has_expired(v_row);
begin
  return coalesce((
    select jsonb_agg(jsonb_build_object(
             'driver_id', m.user_id,
             'driver_name', coalesce(p.display_name, ''),
             'assigned', true,
             'viewed', r.first_viewed_at is not null,
             'acknowledged', r.acknowledged_at is not null,
             'outstanding', coalesce(v_row.requires_acknowledgement, false)
                            and r.acknowledged_at is null and not v_expired,
             'expired', v_expired,
             'first_viewed_at', r.first_viewed_at,
             'acknowledged_at', r.acknowledged_at)
           order by m.created_at, m.id)
    from public.company_memberships m
    left join public.profiles p on p.id = m.user_id
    left join lateral (select * from private.comms_receipt(v_row.current_version_id, m.user_id))
      r on true
    where m.company_id = v_company and m.role = 'driver' and coalesce(m.is_active, true)
      and private.comms_in_audience(v_row, m.user_id)), '[]');
end;
$$;

create function public.get_announcement_dashboard_summary(p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_soon timestamptz := private.clock_now() + interval '7 days';
begin
  return (
    with mine as (
      select a, a.status, private.comms_has_expired(a) as expired
      from public.announcements a where a.company_id = v_company),
    live as (
      select (m.a).*, private.comms_list_row(m.a) as row, m.a as announcement
      from mine m where m.status = 'published' and not m.expired)
    select jsonb_build_object(
      'published', (select count(*) from live),
      'scheduled', (select count(*) from mine where status = 'scheduled'),
      'drafts', (select count(*) from mine where status = 'draft'),
      'acknowledgements_outstanding', (
        select count(*) from live l
        join public.company_memberships m
          on m.company_id = v_company and m.role = 'driver' and coalesce(m.is_active, true)
        where coalesce(l.requires_acknowledgement, false)
          and private.comms_in_audience(l.announcement, m.user_id)
          and (private.comms_receipt(l.current_version_id, m.user_id)).acknowledged_at is null),
      'urgent_active', (select count(*) from live where row ->> 'severity' = 'urgent'),
      'critical_active', (select count(*) from live where row ->> 'severity' = 'critical'),
      'expiring_soon', (select count(*) from live where expires_at < v_soon),
      'by_category', coalesce((
        select jsonb_object_agg(name, n) from (
          select coalesce(row ->> 'category_name', '') as name, count(*) as n
          from live group by 1) counted), '{}'),
      'by_depot', '{}'::jsonb,
      'by_driver', '{}'::jsonb));
end;
$$;

-- Most recently changed first; the period filters take in their start and leave out their end.
create function public.list_office_announcements(
  p_status text default null,
  p_category_id uuid default null,
  p_severity text default null,
  p_search text default null,
  p_publish_from timestamptz default null,
  p_publish_to timestamptz default null,
  p_expires_from timestamptz default null,
  p_expires_to timestamptz default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_search text := lower(btrim(coalesce(p_search, '')));
begin
  return coalesce((
    select jsonb_agg(rows.row order by rows.updated_at desc nulls last, rows.id)
    from (
      select a.id, a.updated_at, private.comms_list_row(a) as row, a.publish_at, a.expires_at
      from public.announcements a
      where a.company_id = v_company
        and (p_status is null or a.status = p_status)
        and (p_category_id is null or a.category_id = p_category_id)) rows
    where (p_severity is null or rows.row ->> 'severity' = p_severity)
      and (v_search = '' or strpos(lower(coalesce(rows.row ->> 'title', '')), v_search) > 0)
      and (p_publish_from is null or rows.publish_at >= p_publish_from)
      and (p_publish_to is null or rows.publish_at < p_publish_to)
      and (p_expires_from is null or rows.expires_at >= p_expires_from)
      and (p_expires_to is null or rows.expires_at < p_expires_to)), '[]');
end;
$$;

create function public.get_office_announcement(
  p_announcement_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql stable security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
begin
  return private.comms_detail(private.comms_announcement(v_company, p_announcement_id));
end;
$$;

create function public.list_announcement_categories(
  p_include_inactive boolean default false, p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
begin
  perform private.comms_ensure_builtin_categories(v_company);
  return coalesce((
    select jsonb_agg(to_jsonb(c) order by coalesce(c.display_order, 0), c.name, c.id)
    from public.announcement_categories c
    where c.company_id = v_company
      and (coalesce(p_include_inactive, false) or coalesce(c.active, true))), '[]');
end;
$$;

-- A new draft (p_id null) or the changes of one; only a draft can be edited, and its one version
-- is rewritten in place until it is published.
create function public.upsert_announcement_draft(
  p_id uuid default null,
  p_category_id uuid default null,
  p_title text default null,
  p_summary text default null,
  p_body text default null,
  p_severity text default null,
  p_requires_acknowledgement boolean default null,
  p_expires_at timestamptz default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_title text := btrim(coalesce(p_title, ''));
  v_body text := btrim(coalesce(p_body, ''));
  v_row public.announcements;
  v_version uuid;
begin
  if v_title = '' or v_body = '' then
    perform private.refuse('An announcement needs a title and a message.', '22023');
  end if;
  if not exists (select 1 from public.announcement_categories c
                 where c.id = p_category_id and c.company_id = v_company) then
    perform private.refuse('Invalid announcement category for this company.', '23503');
  end if;
  if p_id is null then
    insert into public.announcements
      (company_id, category_id, status, expires_at, requires_acknowledgement, created_by,
       created_at, updated_at)
    values (v_company, p_category_id, 'draft', p_expires_at, p_requires_acknowledgement,
            auth.uid(), private.clock_now(), private.clock_now())
    returning * into v_row;
  else
    v_row := private.comms_announcement(v_company, p_id);
    if v_row.status is distinct from 'draft' then
      perform private.refuse('Only drafts can be edited.', 'P0001');
    end if;
  end if;
  v_version := v_row.current_version_id;
  if v_version is null then
    insert into public.announcement_versions
      (company_id, announcement_id, version_number, title, summary, body, severity,
       requires_acknowledgement, is_current, created_by, created_at)
    values (v_company, v_row.id, 1, v_title, p_summary, v_body, coalesce(p_severity, 'info'),
            p_requires_acknowledgement, true, auth.uid(), private.clock_now())
    returning id into v_version;
  else
    update public.announcement_versions v
    set company_id = v_company, announcement_id = v_row.id, title = v_title,
        summary = p_summary, body = v_body, severity = coalesce(p_severity, 'info'),
        requires_acknowledgement = p_requires_acknowledgement, is_current = true,
        created_by = auth.uid()
    where v.id = v_version;
  end if;
  update public.announcements a
  set category_id = p_category_id, expires_at = p_expires_at,
      requires_acknowledgement = p_requires_acknowledgement, current_version_id = v_version,
      updated_at = private.clock_now()
  where a.id = v_row.id
  returning * into v_row;
  return private.comms_detail(v_row);
end;
$$;

create function public.set_announcement_recipient_scope(
  p_announcement_id uuid default null,
  p_scope_type text default null,
  p_driver_ids uuid[] default null,
  p_depot_ids uuid[] default null,
  p_shift_ids uuid[] default null,
  p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_row public.announcements := private.comms_announcement(v_company, p_announcement_id);
begin
  insert into public.announcement_recipient_scopes
    (announcement_id, company_id, scope_type, driver_ids, depot_ids, shift_ids, updated_at)
  values (v_row.id, v_company, coalesce(p_scope_type, 'all_active_drivers'),
          coalesce(p_driver_ids, '{}'), coalesce(p_depot_ids, '{}'), coalesce(p_shift_ids, '{}'),
          private.clock_now())
  on conflict (announcement_id) do update
  set company_id = excluded.company_id, scope_type = excluded.scope_type,
      driver_ids = excluded.driver_ids, depot_ids = excluded.depot_ids,
      shift_ids = excluded.shift_ids, updated_at = excluded.updated_at;
  return private.comms_detail(v_row);
end;
$$;

-- A draft with a publishing time still ahead waits as scheduled; without one it goes out now.
create function public.publish_announcement(
  p_announcement_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_row public.announcements := private.comms_announcement(v_company, p_announcement_id);
  v_now timestamptz := private.clock_now();
begin
  if v_row.status is null or v_row.status not in ('draft', 'scheduled') then
    perform private.refuse('Only drafts can be published.', 'P0001');
  end if;
  update public.announcements a
  set status = case when a.publish_at is not null and v_now < a.publish_at then 'scheduled'
                    else 'published' end,
      publish_at = coalesce(a.publish_at, v_now),
      published_by = auth.uid(),
      updated_at = v_now
  where a.id = v_row.id
  returning * into v_row;
  return private.comms_detail(v_row);
end;
$$;

create function public.archive_announcement(
  p_announcement_id uuid default null, p_company_id uuid default null)
  returns jsonb
  language plpgsql security definer set search_path = ''
as $$
declare
  v_company uuid := private.caller_company(p_company_id, 'office');
  v_row public.announcements := private.comms_announcement(v_company, p_announcement_id);
begin
  update public.announcements a
  set status = 'archived', archived_at = private.clock_now(), updated_at = private.clock_now()
  where a.id = v_row.id
  returning * into v_row;
  return private.comms_detail(v_row);
end;
$$;

-- Only signed-in callers reach these; each checks the caller's membership and role itself.
do $$
declare
  v_function record;
begin
  for v_function in
    select p.oid::regprocedure as signature, n.nspname as schema
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace
    where (n.nspname = 'private' and p.proname like 'comms\_%')
       or (n.nspname = 'public' and p.proname in (
         'request_test_notification', 'get_test_notification_status',
         'count_active_company_drivers', 'send_office_driver_broadcast',
         'list_driver_announcements', 'get_driver_announcement', 'record_announcement_view',
         'acknowledge_announcement', 'list_announcement_recipient_status',
         'get_announcement_dashboard_summary', 'list_office_announcements',
         'get_office_announcement', 'list_announcement_categories', 'upsert_announcement_draft',
         'set_announcement_recipient_scope', 'publish_announcement', 'archive_announcement'))
  loop
    execute format('revoke all on function %s from public, anon', v_function.signature);
    if v_function.schema = 'public' then
      execute format('grant execute on function %s to authenticated', v_function.signature);
    end if;
  end loop;
end;
$$;
