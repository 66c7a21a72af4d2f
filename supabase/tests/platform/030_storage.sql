-- The storage service's schema. The service answers every request as the caller's role, so the
-- API roles hold every table privilege here and row security alone decides who sees or changes
-- an object; with no policy at all, nobody but the service role does.
create schema storage authorization supabase_storage_admin;
grant usage on schema storage to anon, authenticated, service_role;

create table storage.buckets (
    id text not null primary key,
    name text not null,
    owner uuid,
    owner_id text,
    created_at timestamptz default now(),
    updated_at timestamptz default now(),
    public boolean default false,
    avif_autodetection boolean default false,
    file_size_limit bigint,
    allowed_mime_types text[]
);
create unique index bname on storage.buckets using btree (name);

create table storage.objects (
    id uuid not null default gen_random_uuid() primary key,
    bucket_id text references storage.buckets (id),
    name text,
    owner uuid,
    owner_id text,
    created_at timestamptz default now(),
    updated_at timestamptz default now(),
    last_accessed_at timestamptz default now(),
    metadata jsonb,
    path_tokens text[] generated always as (string_to_array(name, '/')) stored,
    version text,
    user_metadata jsonb
);
create unique index bucketid_objname on storage.objects using btree (bucket_id, name);
create index name_prefix_search on storage.objects using btree (name text_pattern_ops);

alter table storage.buckets owner to supabase_storage_admin;
alter table storage.objects owner to supabase_storage_admin;
alter table storage.buckets enable row level security;
alter table storage.objects enable row level security;
grant all on storage.buckets, storage.objects to anon, authenticated, service_role;

-- An object's name is its path inside the bucket: 'a/b/c.pdf' lies in the folders {a,b}, is
-- called 'c.pdf' and has the extension 'pdf'. A name without a folder lies in none ('{}').
create function storage.foldername(name text) returns text[]
    language sql immutable
    as $$
    select parts[1:array_length(parts, 1) - 1]
    from (select string_to_array(name, '/') as parts) as split
$$;

create function storage.filename(name text) returns text
    language sql immutable
    as $$
    select parts[array_length(parts, 1)]
    from (select string_to_array(name, '/') as parts) as split
$$;

-- The text after the file name's last dot; a file name without a dot is its own extension, as
-- the platform answers.
create function storage.extension(name text) returns text
    language sql immutable
    as $$
    select reverse(split_part(reverse(storage.filename(name)), '.', 1))
$$;

alter function storage.foldername(text) owner to supabase_storage_admin;
alter function storage.filename(text) owner to supabase_storage_admin;
alter function storage.extension(text) owner to supabase_storage_admin;
grant execute on function storage.foldername(text), storage.filename(text), storage.extension(text)
    to anon, authenticated, service_role;

-- The project's migrations add the buckets and the policies on objects (postgres is a member of
-- the tables' owner, 010_roles.sql).
grant all on storage.buckets, storage.objects to postgres;

-- Removing an object is the storage service's to do, with the file: a plain delete from the
-- tables would leave the file behind. The service sets storage.allow_delete_query for its own
-- deletes; everyone else is refused.
create function storage.protect_delete() returns trigger
    language plpgsql
    as $$
begin
    if coalesce(current_setting('storage.allow_delete_query', true), 'false') <> 'true' then
        raise exception 'Direct deletion from storage tables is not allowed. Use the Storage API instead.'
            using hint = 'This prevents accidental data loss from orphaned objects.',
                  errcode = '42501';
    end if;
    return null;
end
$$;
alter function storage.protect_delete() owner to supabase_storage_admin;
create trigger protect_buckets_delete before delete on storage.buckets
    for each statement execute function storage.protect_delete();
create trigger protect_objects_delete before delete on storage.objects
    for each statement execute function storage.protect_delete();
